
start2.jpg