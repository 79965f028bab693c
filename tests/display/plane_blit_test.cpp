// Plane blits onto a 640 x 480 secondary: clipping at every edge, the refused source
// rectangle, and the transparent colour at 8, 16 and 32 bits.
#include <climits>

#include "display/blit_clip.h"
#include "plane_fixture.h"

namespace {

// Adds to the screen a plane in which no two pixels share a raw value and none is 0, so each
// screen pixel alone tells which plane pixel landed on it, or that none did.
class PlaneBlit : public PlaneScreen {
protected:
    // An 8 x 8 plane whose pixel (x, y) has the raw value 1 + x + 8y.
    void MakeNumberedPlane(CPlane& plane) {
        ASSERT_EQ(plane.CreatePlane(8, 8), 0);
        DDSURFACEDESC desc = {};
        desc.dwSize = sizeof desc;
        ASSERT_EQ(plane.GetSurface()->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        const int bytes = desc.ddpfPixelFormat.dwRGBBitCount / 8;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const std::uint32_t value = 1 + x + 8 * y;
                // Copies the low bytes of the value, which on a little-endian machine hold it
                // whole, so an 8-bit plane gets the same numbers; pixel (3, 2) gets 1 + 3 + 16 =
                // 20.
                std::memcpy(static_cast<BYTE*>(desc.lpSurface) + y * desc.lPitch + x * bytes,
                            &value, bytes);
            }
        plane.GetSurface()->Unlock(nullptr);
    }
};

TEST_F(PlaneBlit, ClipsAgainstTheScreen) {
    OpenScreen(32);
    CPlane plane;
    MakeNumberedPlane(plane);
    struct Case {
        int x, y;
        RECT drawn;  // the part of the plane that lands, at (max(x, 0), max(y, 0))
    };
    // At (-3, 10) the three columns left of the screen are cut, so plane columns 3 to 7 land at x
    // 0 to 4 and all rows at y 10 to 17; at (636, 476) only a 4 x 4 corner fits; a plane moved its
    // full 8 pixels past any edge leaves an empty rectangle.
    const Case cases[] = {
        {-3, 10, {3, 0, 8, 8}},   {636, 476, {0, 0, 4, 4}}, {-7, -7, {7, 7, 8, 8}},
        {100, 200, {0, 0, 8, 8}}, {-8, 0, {0, 0, 0, 0}},    {0, -8, {0, 0, 0, 0}},
        {640, 0, {0, 0, 0, 0}},   {0, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        Fill(lpSecondary, 0);
        EXPECT_EQ(plane.BltNoKey(c.x, c.y, RECT{0, 0, 8, 8}), 0);
        const auto screen = Pixels(lpSecondary);
        const int left = std::max(c.x, 0), top = std::max(c.y, 0);
        int drawnPixels = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const std::uint32_t value = screen[y * 640 + x];
                // Maps a screen pixel back to the plane: at (-3, 10), screen (0, 10) gives px 3,
                // py 0 and expects 1 + 3 = 4.
                const int px = c.drawn.left + x - left, py = c.drawn.top + y - top;
                const bool inside = px >= c.drawn.left && px < c.drawn.right && py >= c.drawn.top &&
                                    py < c.drawn.bottom;
                ASSERT_EQ(value, inside ? 1u + px + 8 * py : 0u) << x << "," << y;
                drawnPixels += inside;
            }
        EXPECT_EQ(drawnPixels, (c.drawn.right - c.drawn.left) * (c.drawn.bottom - c.drawn.top));
    }
}

// The clipping every plane blit shares, at the ends of int: nothing overflows (the
// sanitizer build traps on a signed overflow), and what lands is exact.
TEST(BlitClip, PositionsAndRectanglesAtTheEndsOfIntClipExactly) {
    const RECT screen = {0, 0, 640, 480};
    // Its width and height do not fit in an int, so clipping that subtracted its edges as ints
    // would overflow.
    const RECT all = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    struct Case {
        const char* what;
        int x, y;
        RECT source, bounds;
        bool lands;
        int landX = 0, landY = 0;
        RECT landed{};
    };
    // The source's left and top land at (x, y). With the widest source at INT_MIN, source column 0
    // lands at screen x INT_MIN + (0 - INT_MIN) = 0, so exactly the screen's 640 x 480 of it
    // lands; at INT_MAX - 4 in the widest bounds only the 4 columns up to INT_MAX fit, while y =
    // INT_MIN is the bounds' top and keeps all 8 rows.
    const Case cases[] = {
        {"left edge", -3, 10, {0, 0, 8, 8}, screen, true, 0, 10, {3, 0, 8, 8}},
        {"bottom right corner", 636, 476, {0, 0, 8, 8}, screen, true, 636, 476, {0, 0, 4, 4}},
        {"just off the left", -8, 0, {0, 0, 8, 8}, screen, false},
        {"INT_MAX", INT_MAX, INT_MAX, {0, 0, 8, 8}, screen, false},
        {"INT_MIN", INT_MIN, INT_MIN, {0, 0, 8, 8}, screen, false},
        {"INT_MIN with the widest source",
         INT_MIN,
         INT_MIN,
         all,
         screen,
         true,
         0,
         0,
         {0, 0, 640, 480}},
        {"INT_MAX with a source reaching back", INT_MAX, 0, {-8, 0, 0, 8}, screen, false},
        {"inverted source", 10, 10, {8, 8, 0, 0}, screen, false},
        {"against INT_MAX in the widest bounds",
         INT_MAX - 4,
         INT_MIN,
         {0, 0, 8, 8},
         all,
         true,
         INT_MAX - 4,
         INT_MIN,
         {0, 0, 4, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClippedBlit clipped;
        ASSERT_EQ(ClipBlit(c.x, c.y, c.source, c.bounds, &clipped), c.lands);
        if (!c.lands) continue;
        EXPECT_EQ(clipped.x, c.landX);
        EXPECT_EQ(clipped.y, c.landY);
        EXPECT_EQ(clipped.source.left, c.landed.left);
        EXPECT_EQ(clipped.source.top, c.landed.top);
        EXPECT_EQ(clipped.source.right, c.landed.right);
        EXPECT_EQ(clipped.source.bottom, c.landed.bottom);
    }
}

TEST_F(PlaneBlit, EveryBlitAtTheEndsOfIntDrawsNothing) {
    OpenScreen(32);
    CPlane plane;
    MakeNumberedPlane(plane);
    Fill(lpSecondary, 0);
    const RECT wholePlane = {0, 0, 8, 8};
    for (const int x : {INT_MIN, INT_MAX})
        for (const int y : {INT_MIN, 0, INT_MAX}) {
            SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
            EXPECT_EQ(plane.BltNoKey(x, y, wholePlane), 0);
            EXPECT_EQ(plane.BltTrans(x, y, wholePlane), 0);
            EXPECT_EQ(plane.BlendBlt(x, y, 256, 256, 256, 0, 0, 0), 0);
            // The plain blits only ever get INT_MIN or INT_MAX across; this overload gets the
            // coordinates swapped, so it also meets 0 across and the extremes down.
            EXPECT_EQ(plane.BlendBlt(y, x, wholePlane, 256, 256, 256, 0, 0, 0, nullptr), 0);
        }
    // Each call returned 0 and the screen stays all 0, so drawing nothing counts as success.
    EXPECT_EQ(Pixels(lpSecondary), std::vector<std::uint32_t>(640 * 480, 0));
}

TEST_F(PlaneBlit, RefusesASourceRectangleOutsideThePlaneAndNeedsBothSurfaces) {
    OpenScreen(32);
    CPlane plane;
    MakeNumberedPlane(plane);
    Fill(lpSecondary, 0);
    // A 16-wide source on an 8-wide plane is refused whole rather than clipped, and the screen
    // stays clear.
    EXPECT_EQ(plane.BltTrans(0, 0, RECT{0, 0, 16, 8}), DDERR_INVALIDRECT);
    EXPECT_EQ(Pixels(lpSecondary), std::vector<std::uint32_t>(640 * 480, 0));

    CPlane empty;
    EXPECT_EQ(empty.Blt(0, 0), -1);
    LPDIRECTDRAWSURFACE secondary = lpSecondary;
    lpSecondary = nullptr;
    // With the shared secondary cleared a blit has no destination and answers -1; it is put back
    // so that TearDown releases it.
    EXPECT_EQ(plane.BltTrans(0, 0, RECT{0, 0, 8, 8}), -1);
    lpSecondary = secondary;
}

TEST_F(PlaneBlit, BltCopiesTheWholePlaneKeyIncluded) {
    OpenScreen(16);
    CPlane background;
    ASSERT_EQ(background.CreatePlane(640, 480), 0);
    Fill(background.GetSurface(), 0x1234);  // black is its key, but Blt ignores keys
    Fill(lpSecondary, 0);
    // The 480-row plane placed at row 100 is cut at the screen's bottom: rows 0 to 99 stay 0 and
    // rows 100 to 479 take its first 380 rows.
    EXPECT_EQ(background.Blt(0, 100), 0);
    const auto screen = Pixels(lpSecondary);
    EXPECT_EQ(screen[99 * 640], 0u);
    EXPECT_EQ(screen[100 * 640], 0x1234u);
    EXPECT_EQ(screen[479 * 640 + 639], 0x1234u);
}

TEST_F(PlaneBlit, BltTransLeavesOutTheTopLeftColourAtEveryDepth) {
    for (int bits : {8, 16, 32}) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        OpenScreen(bits);
        // A 17 x 3 sprite (wider than one vector of pixels) whose top-left colour recurs.
        vorn::test::Picture sprite{17, 3, {}};
        // Every third pixel, the top-left one included, is the key colour; with 17 columns it
        // falls at a different column in each row. The rest cycle through 0x102030 times 1 to 5.
        for (int i = 0; i < 51; ++i)
            sprite.pixels.push_back(i % 3 == 0 ? 0xFF00FF : 0x102030 * (1 + i % 5));
        vorn::test::BitmapLayout layout;
        if (bits == 8) {
            layout.bits = 8;
            // Gives the 8-bit file a colour table holding every colour the sprite uses: the key
            // first, then the five others.
            layout.table = {0xFF00FF, 0x102030, 0x204060, 0x306090, 0x4080C0, 0x50A0F0};
        }
        WriteFile("sprite.bmp", vorn::test::EncodeBitmap(sprite, layout));
        CPlane plane;
        ASSERT_EQ(plane.LoadBitmapFile("sprite.bmp", true), 0);
        // The expected screen comes from the plane's own raw pixels, whatever the depth made of
        // the colours.
        const auto spritePixels = Pixels(plane.GetSurface());
        const DWORD key = KeyOf(plane);
        Fill(lpSecondary, 7);
        EXPECT_EQ(plane.BltTrans(600, 10, RECT{0, 0, 17, 3}), 0);
        const auto screen = Pixels(lpSecondary);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 17; ++x) {
                const std::uint32_t source = spritePixels[y * 17 + x];
                // Pixels equal to the key show the background 7; all others copy the plane, and at
                // x 600 the 17 columns end inside the screen.
                ASSERT_EQ(screen[(10 + y) * 640 + 600 + x], source == key ? 7u : source)
                    << x << "," << y;
            }
    }
}

}  // namespace
