/*
 * Turns the mode numbers of the sprite and texture calls into DRAW_MODE records: a pixel operation
 * with flags for mirroring, hit test and depth. Both decoders are plain lookups without state, and
 * a number they do not list gives plain drawing without depth.
 */
#include "engine/raster/draw_modes.h"

namespace {

DRAW_MODE Make(PIXEL_OP op, bool depth_write = false, bool depth_test = false) {
    DRAW_MODE mode;
    mode.op = op;
    mode.depth_write = depth_write;
    mode.depth_test = depth_test;
    return mode;
}

}  // namespace

DRAW_MODE DecodeSpriteMode(int mode) {
    DRAW_MODE decoded;
    // 9 is bit 0 plus bit 3, which are handled after the switch. Mode 0x139 is looked up as 0x130
    // and becomes a mirrored blend with depth test, depth write and hit test. Other low bits stay
    // in, so 0x012 matches no case and is drawn plain, without depth write.
    switch (mode & ~9) {
        case 0x000: decoded = Make(kOpPlain); break;
        case 0x010: decoded = Make(kOpPlain, true, false); break;
        case 0x020: decoded = Make(kOpPlain, false, true); break;
        case 0x030: decoded = Make(kOpPlain, true, true); break;
        case 0x040: decoded = Make(kOpDark); break;
        case 0x050: decoded = Make(kOpDark, true, false); break;
        case 0x060: decoded = Make(kOpDark, false, true); break;
        case 0x070: decoded = Make(kOpSingle); break;
        case 0x0F0:
            decoded = Make(kOpNone);
            decoded.hit_test = true;
            break;
        case 0x100: decoded = Make(kOpBlend); break;
        case 0x110: decoded = Make(kOpBlend, true, false); break;
        case 0x120: decoded = Make(kOpBlend, false, true); break;
        case 0x130: decoded = Make(kOpBlend, true, true); break;
        case 0x140: decoded = Make(kOpDark); break;
        case 0x150: decoded = Make(kOpDark, true, false); break;
        case 0x160: decoded = Make(kOpDark, false, true); break;
        case 0x170: decoded = Make(kOpDark, true, true); break;
        default: decoded = Make(kOpPlain); break;
    }
    // These flags must follow the switch, because each case replaces the whole record.
    decoded.mirror = (mode & 1) != 0;
    if (mode & 8) decoded.hit_test = true;
    return decoded;
}

DRAW_MODE DecodeTextureMode(int mode) {
    // Only 0 and 4 are black; 1, 2, 3 and 5 to 7 reach the plain default.
    if (mode == 0 || mode == 4) return Make(kOpBlack);
    if (mode >= 8 && mode <= 23) return Make(kOpTexture);
    if (mode >= 24 && mode <= 39) return Make(kOpTextureMask);
    switch (mode) {
        case 40: return Make(kOpPlain, true, false);
        case 41: return Make(kOpPlain, true, true);
        case 44: return Make(kOpDark, true, false);
        case 45: return Make(kOpDark, true, true);
        case 48: return Make(kOpShadow);
        case 52: {
            DRAW_MODE hit = Make(kOpNone);
            hit.hit_test = true;
            return hit;
        }
        case 56: return Make(kOpPlain);
        case 60: return Make(kOpSingle);
        case 64: return Make(kOpBlend);
        default: return Make(kOpPlain);
    }
}
