/*
 * Gives a new scene the display device's size when one exists.
 */
#include "engine/game/scene.h"

#include "engine/device/device.h"

GScene::GScene() {
    if (CurrentDevice) SetSize(CurrentDevice->GetWidth(), CurrentDevice->GetHeight());
}
