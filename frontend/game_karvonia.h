#pragma once
// The game program's own game object and its start-up.
