#include "frontend/button_kl.h"

#include "engine/game/game.h"
#include "engine/text/language_texts.h"
#include "frontend/scene_menu_main.h"
#include "frontend/scenes.h"

bool GButtonKL::Create(GComponent* parent, uint32_t style, int x, int y, int width, int height, int identifier,
                       const char* caption_key) {
    const char* caption = caption_key ? GetLanguageTexts()->GetText(caption_key) : nullptr;
    return GButton::Create(parent, style, x, y, width, height, identifier, caption);
}

void GButtonKL::OnClick(int, int, int) {
    switch (GetId()) {
        case kButtonMenuExit:
            if (GSceneMenuMain* menu = dynamic_cast<GSceneMenuMain*>(GetParent())) {
                // The title's text is copied before the second lookup overwrites the answer.
                const CMagicString title = GetLanguageTexts()->GetText("KL");
                const CMagicString question = GetLanguageTexts()->GetText("Quit Windows");
                menu->GetQuitBox().Show(title.c_str(), question.c_str(), 3);
            }
            break;
        case kButtonMenuDemo:
            StartDemo(CurrentGame);
            break;
        default:
            break;
    }
}
