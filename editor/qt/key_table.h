#pragma once
// Qt's key codes as the Windows virtual-key codes the input bridge takes.

// 0 for a key without a virtual-key code.
int QtKeyToVirtualKey(int qt_key);
