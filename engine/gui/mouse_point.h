#pragma once
// Where the point of a mouse event lies in its component. A press arrives relative to the
// component's outer corner (even though the press has just made it the capture); moves and the
// release arrive relative to its client origin while it holds the capture, else relative to the
// outer corner too.
#include "engine/gui/component.h"

// The outer-corner point relative to the client origin.
void OuterToClient(GComponent* component, int& x, int& y);
// The outer-corner point relative to the content origin.
void OuterToContent(GComponent* component, int& x, int& y);
// A point in the content coordinates relative to the outer corner.
void ContentToOuter(GComponent* component, int& x, int& y);
// The component holds the current host's capture.
bool HoldsCapture(GComponent* component);
