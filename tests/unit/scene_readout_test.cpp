// The information block on the fake device: its numbers against the scene's
// state, the marks of values that wait for a regeneration while stopped, the
// statistics of painted images and their histogram strip, and frames that
// recompute nothing and leave the scene's fill and blending as they were.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#include "render/scene_grid.h"
#include "render/scene_readout.h"
#include "tests/unit/fake_scene_fixture.h"
#include "ui/look_commands.h"

namespace
{

// Side of the square noise image in texels. Its 16384 texels are the base of the expected
// percentages and the total of the histogram.
const int GRID = 128;
const int TEXELS = GRID * GRID;

// Turns an expected number into text with FormatShortestFloat, so the tables can hold numbers
// where the block shows strings.
std::string Shortest(float value)
{
    char strText[FLOAT_TEXT_SIZE];
    FormatShortestFloat(value, strText, sizeof(strText));
    return strText;
}

// Line n (from 0) of a text with line feeds.
std::string LineOf(const std::string& text, int n)
{
    // A text with too few lines gives an empty string, so a missing line fails the comparison. For
    // "a\nb" and n = 1, start moves to 2, no further line feed is found, and substr stops at the
    // end of the text with "b".
    size_t start = 0;
    for (int i = 0; i < n; ++i)
    {
        start = text.find('\n', start);
        if (start == std::string::npos)
        {
            return "";
        }
        ++start;
    }
    return text.substr(start, text.find('\n', start) - start);
}

// Blue lies in the low byte and carries positive noise, green lies above it and carries negative
// noise. Nothing is masked, so both must stay within 0 to 255, or green would spill into red.
DWORD Texel(int blue, int green)
{
    return 0xFF000000u | (static_cast<DWORD>(green) << 8) | static_cast<DWORD>(blue);
}

// Tests work in three steps: keys change the settings, Regenerate makes the image for them, and
// Frame draws and returns the block's text. Leaving out the middle step is how they see values
// that still wait.
class SceneReadoutTest : public SceneOnFakeDeviceTest
{
protected:
    void SetUp() override
    {
        SceneOnFakeDeviceTest::SetUp();
        app.animating = TRUE;
    }

    void Key(WPARAM wKey) { app.HandleMessage(NULL, WM_KEYDOWN, wKey, 0); }

    // S_OK stands for a new image; with nothing to make, AdvanceScene returns S_FALSE. A failed
    // ASSERT here leaves only this helper, and the calling test goes on.
    void Regenerate()
    {
        ASSERT_EQ(S_OK, app.AdvanceScene());
        ASSERT_FALSE(app.regenerateTexture);
    }

    // The block's text as a frame draws it.
    std::string Frame()
    {
        // The draw must come first, as it brings the text up to date.
        app.DrawScene();
        return app.sceneReadout.Text();
    }

    // The value of the last SetRenderState of that state.
    double LastRenderState(D3DRENDERSTATETYPE state) const
    {
        // None of the expected states is -1, so a state that was not set at all fails the
        // comparison.
        double value = -1.0;
        for (const FakeCall& call : FakeLog().Calls("SetRenderState"))
        {
            if (call.args.size() == 2 && call.args[0] == state)
            {
                value = call.args[1];
            }
        }
        return value;
    }
};

// A star follows each value that differs from the one the last image was made with. The test
// alternates keys, frames and regenerations, so stars appear, vanish with the new image, and also
// vanish when a value returns by itself.
TEST_F(SceneReadoutTest, TheBlockShowsEverySettingAndMarksWhatWaitsForTheNextImage)
{
    BringUp();
    PaintTargetAtEndScene([](UINT column, UINT row) { return Texel(column % 200, row); });
    Key('I');
    ASSERT_TRUE(app.sceneReadout.shown);
    {
        SCOPED_TRACE("before the first image every value waits for it");
        const std::string text = Frame();
        EXPECT_EQ("look stone*  scale 1*  lacunarity 1.5*  octaves 12345678*", LineOf(text, 0));
        EXPECT_EQ("x 0*  y 0*  z 0*", LineOf(text, 1));
        EXPECT_EQ("noise: no image yet", LineOf(text, 3));
    }
    Regenerate();
    {
        SCOPED_TRACE("at the start");
        const std::string text = Frame();
        EXPECT_EQ("look stone  scale 1  lacunarity 1.5  octaves 12345678", LineOf(text, 0));
        EXPECT_EQ("x 0  y 0  z 0", LineOf(text, 1));
        EXPECT_EQ("running  vertex program  relief  solid  blending off  seamless off", LineOf(text, 2));
    }

    // Stopped: the keys change the values, the image waits for a step.
    app.animating = FALSE;
    app.ChooseTextureLook(LookOfCommand(IDM_TEXTURE_MARBLE));
    // Marble starts at scale 0.5, which D raises to 0.53125. 3 switches the third octave off and 9
    // the ninth on, leaving 12456789. Right takes x to -0.03125, Up takes y to 0.03125, and two
    // presses of A take z to 0.0625.
    for (WPARAM wKey : std::vector<WPARAM>{'D', 'Y', 'Y', '3', '9', VK_RIGHT, VK_UP, 'A', 'A'})
    {
        Key(wKey);
    }
    // Two presses of Y, in single precision, leave the lacunarity just below 1.6.
    EXPECT_EQ(1.5999999f, app.settings.lacunarity);
    {
        SCOPED_TRACE("stopped, changed");
        const std::string text = Frame();
        EXPECT_EQ("look marble*  scale 0.53125*  lacunarity 1.5999999*  octaves 12456789*", LineOf(text, 0));
        EXPECT_EQ("x -0.03125*  y 0.03125*  z 0.0625*", LineOf(text, 1));
        EXPECT_EQ("stopped  vertex program  relief  solid  blending off  seamless off", LineOf(text, 2));
    }
    Regenerate();
    {
        SCOPED_TRACE("after the single step");
        const std::string text = Frame();
        EXPECT_EQ("look marble  scale 0.53125  lacunarity 1.5999999  octaves 12456789", LineOf(text, 0));
        EXPECT_EQ("x -0.03125  y 0.03125  z 0.0625", LineOf(text, 1));
    }

    // A value changed and changed back waits for nothing.
    Key('D');
    // The step of 1/32 is exact here, so the scale is 0.53125 again to the last bit and gets no
    // star.
    Key('C');
    EXPECT_EQ("look marble  scale 0.53125  lacunarity 1.5999999  octaves 12456789", LineOf(Frame(), 0));

    for (WPARAM wKey : {'V', 'W', 'N', 'F', 'T'})
    {
        Key(wKey);
    }
    // Only relief and seamless are starred. Program, fill and blending show their new value
    // without waiting for an image.
    EXPECT_EQ("stopped  fixed function  flat*  wireframe  blending on  seamless on*", LineOf(Frame(), 2));
    Regenerate();
    EXPECT_EQ("stopped  fixed function  flat  wireframe  blending on  seamless on", LineOf(Frame(), 2));

    // Every octave off reads as none.
    for (WPARAM wKey : {'1', '2', '4', '5', '6', '7', '8', '9'})
    {
        // 3 is missing from the list because that octave is already off, and a press would switch
        // it on again.
        Key(wKey);
    }
    EXPECT_EQ("look marble  scale 0.53125  lacunarity 1.5999999  octaves none*", LineOf(Frame(), 0));

    Key('I');
    EXPECT_FALSE(app.sceneReadout.shown);
}

// Known pictures are painted in place of the noise, so minimum, maximum, mean and the two
// percentages can be worked out by hand and compared with both the statistics and the text.
TEST_F(SceneReadoutTest, StatisticsAreThoseOfThePaintedImage)
{
    struct Picture
    {
        const char* name;
        DWORD (*texel)(UINT column, UINT row);
        float minimum, maximum, mean, saturatedPercent, zeroPercent;
    };
    // In the last picture 32 of 128 rows have green at 255, which makes 25% saturated. The other
    // 96 rows run from blue 0 to 127 with a mean of 63.5, and only their first column has neither
    // part: 96 of 16384 texels, or 0.5859375%.
    const Picture pictures[] = {
        {"no noise anywhere", [](UINT, UINT) { return Texel(0, 0); }, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f},
        {"all negative left, all positive right",
         [](UINT column, UINT) { return column < 64 ? Texel(255, 0) : Texel(0, 255); }, -1.0f, 1.0f, 0.0f,
         100.0f, 0.0f},
        // b - g from -127 to 254; one texel with neither part.
        {"a ramp of each part", [](UINT column, UINT row) { return Texel(2 * column, row); },
         static_cast<float>(-127 / 255.0), static_cast<float>(254 / 255.0),
         static_cast<float>((127.0 - 63.5) / 255.0), 0.0f, static_cast<float>(100.0 / TEXELS)},
        // A quarter of the texels saturated in green.
        {"clipped", [](UINT column, UINT row) { return row < 32 ? Texel(0, 255) : Texel(column, 0); },
         static_cast<float>(-1.0), static_cast<float>(127 / 255.0),
         static_cast<float>((96.0 * 128 * 63.5 - 32.0 * 128 * 255) / (255.0 * TEXELS)), 25.0f,
         static_cast<float>(100.0 * 96 / TEXELS)},
    };
    BringUp();
    Key('I');
    for (const Picture& picture : pictures)
    {
        SCOPED_TRACE(picture.name);
        PaintTargetAtEndScene(picture.texel);
        // No setting has changed between pictures, so the regeneration has to be asked for
        // explicitly.
        app.regenerateTexture = true;
        Regenerate();
        const NoiseStatistics& statistics = app.sceneReadout.Statistics();
        EXPECT_EQ(picture.minimum, statistics.minimum);
        EXPECT_EQ(picture.maximum, statistics.maximum);
        EXPECT_EQ(picture.mean, statistics.mean);
        EXPECT_EQ(picture.saturatedPercent, statistics.saturatedPercent);
        EXPECT_EQ(picture.zeroPercent, statistics.zeroPercent);
        int nTotal = 0;
        for (int count : statistics.histogram)
        {
            nTotal += count;
        }
        // Every texel must land in exactly one bin, with none lost at either end of the range.
        EXPECT_EQ(TEXELS, nTotal);

        const std::string text = Frame();
        EXPECT_EQ("noise (b-g)/255  min " + Shortest(picture.minimum) + "  max " + Shortest(picture.maximum) +
                      "  mean " + Shortest(picture.mean),
                  LineOf(text, 3));
        EXPECT_EQ("saturated: g or b = 255 " + Shortest(picture.saturatedPercent) + "%  g = b = 0 " +
                      Shortest(picture.zeroPercent) + "%",
                  LineOf(text, 4));
    }

    // The bins split -255 to 255 evenly: the ends, the middle.
    EXPECT_EQ(0, HistogramBin(0, 255));
    EXPECT_EQ(63, HistogramBin(255, 0));
    // 511 levels share 64 bins, a little under 8 levels each. Level 0 lies 255 above the bottom,
    // and 255 * 64 / 511 is about 31.9, so it falls in bin 31, while level 4 gives about 32.4 and
    // falls in bin 32.
    EXPECT_EQ(31, HistogramBin(0, 0));
    EXPECT_EQ(32, HistogramBin(4, 0));
    EXPECT_EQ(31, HistogramBin(0, 4));
}

// Bars scale with the fullest bin: 8000 gets the full height and 4000 half of it. A count of 1
// would be far below a pixel and is raised to 1, while an empty bin keeps height 0.
TEST_F(SceneReadoutTest, TheStripHasABarPerBinAsTallAsItsShareOfTheFullest)
{
    NoiseStatistics statistics = {};
    statistics.histogram[0] = 8000;
    statistics.histogram[10] = 4000;
    statistics.histogram[63] = 1;
    ReadoutVertex strip[READOUT_STRIP_VERTICES];
    const float top = 200.0f;
    BuildHistogramStrip(statistics, top, 300.0f, strip);

    // The backdrop behind text and strip, then the strip's background.
    EXPECT_EQ(READOUT_LEFT - 2.0f, strip[1].x);
    EXPECT_EQ(READOUT_TEXT_Y - 2.0f, strip[1].y);
    EXPECT_EQ(READOUT_LEFT + 302.0f, strip[3].x);
    EXPECT_EQ(top + HISTOGRAM_HEIGHT + 2.0f, strip[0].y);
    EXPECT_EQ(top, strip[7].y);
    EXPECT_EQ(READOUT_LEFT + HISTOGRAM_WIDTH, strip[9].x);

    // Bar b is quad 2 + b; vertex 1 of a quad is its top-left corner.
    auto barHeight = [&](int bin) { return strip[6 * (2 + bin)].y - strip[6 * (2 + bin) + 1].y; };
    auto barLeft = [&](int bin) { return strip[6 * (2 + bin) + 1].x; };
    EXPECT_EQ(HISTOGRAM_HEIGHT, barHeight(0));
    EXPECT_EQ(HISTOGRAM_HEIGHT / 2, barHeight(10));
    EXPECT_EQ(1.0f, barHeight(63)) << "a bin with a texel stays visible";
    EXPECT_EQ(0.0f, barHeight(1));
    EXPECT_EQ(READOUT_LEFT + 10 * HISTOGRAM_BAR_WIDTH, barLeft(10));
    for (const ReadoutVertex& vertex : strip)
    {
        EXPECT_EQ(0.0f, vertex.z);
        EXPECT_EQ(1.0f, vertex.rhw);
    }
    // Quad 2 is bin 0 at the negative end, quad 65 is bin 63 at the positive end.
    EXPECT_NE(strip[6 * 2].colour, strip[6 * 65].colour) << "the positive and the negative side differ";
}

TEST_F(SceneReadoutTest, AFrameWithNothingNewFormatsNothingAndKeepsTheScenesFillAndBlending)
{
    BringUp();
    PaintTargetAtEndScene([](UINT column, UINT row) { return Texel(column, row); });
    Regenerate();
    {
        SCOPED_TRACE("hidden, the block costs no device call");
        // Drops the calls made while the image was generated, so the counts cover this one frame.
        FakeLog().Clear();
        app.DrawScene();
        EXPECT_EQ(0, FakeLog().Count("DrawPrimitiveUP"));
        EXPECT_EQ(0, FakeLog().Count("SetFVF", {static_cast<double>(READOUT_VERTEX_FVF)}));
        EXPECT_EQ(0u, app.sceneReadout.Formats());
    }

    Key('I');
    Frame();
    const unsigned nFormats = app.sceneReadout.Formats();
    EXPECT_EQ(1u, nFormats);
    // A copy, not a reference, because the comparison after the frames needs the earlier contents.
    const NoiseStatistics before = app.sceneReadout.Statistics();
    for (int i = 0; i < 5; ++i)
    {
        FakeLog().Clear();
        EXPECT_EQ(S_FALSE, app.AdvanceScene());
        Frame();
        // One draw of the strip: backdrop, background and 64 bars.
        ASSERT_EQ(1, FakeLog().Count("DrawPrimitiveUP"));
        const FakeCall& strip = FakeLog().Calls("DrawPrimitiveUP")[0];
        // The logged arguments are the primitive type, the count of two triangles for each of 66
        // quads, and the vertex stride.
        EXPECT_EQ(std::vector<double>({D3DPT_TRIANGLELIST, 2.0 * 66, sizeof(ReadoutVertex)}), strip.args);
    }
    EXPECT_EQ(nFormats, app.sceneReadout.Formats());
    EXPECT_EQ(0, memcmp(&before, &app.sceneReadout.Statistics(), sizeof(before)));

    // A key changes the text once; its regeneration once more.
    Key('D');
    Frame();
    Frame();
    // The first frame after the key formats the new value with its star and the second reuses that
    // text. Regenerating removes the star, which costs one more format.
    EXPECT_EQ(nFormats + 1, app.sceneReadout.Formats());
    Regenerate();
    Frame();
    Frame();
    EXPECT_EQ(nFormats + 2, app.sceneReadout.Formats());

    // The strip is drawn solid and opaque; the scene's own fill and blending
    // are back afterwards.
    struct SceneState
    {
        WPARAM fillKey, blendKey;
        DWORD fill, blend;
    };
    for (const SceneState& scene :
         {SceneState{'W', 'N', D3DFILL_WIREFRAME, TRUE}, SceneState{'S', 'M', D3DFILL_SOLID, FALSE}})
    {
        Key(scene.fillKey);
        Key(scene.blendKey);
        // The blend keys schedule a new image, so it is made here, before the log is cleared, and
        // its render states stay out of the checks.
        Regenerate();
        FakeLog().Clear();
        Frame();
        const int nStrip = FakeLog().IndexOf("DrawPrimitiveUP");
        ASSERT_GE(nStrip, 0);
        // The call's presence is checked apart from its order, since the negative index of a
        // missing call would pass the comparison with nStrip.
        EXPECT_GE(FakeLog().IndexOf("SetRenderState", {D3DRS_FILLMODE, D3DFILL_SOLID}), 0);
        EXPECT_LT(FakeLog().IndexOf("SetRenderState", {D3DRS_FILLMODE, D3DFILL_SOLID}), nStrip);
        EXPECT_EQ(scene.fill, LastRenderState(D3DRS_FILLMODE));
        EXPECT_EQ(scene.blend, LastRenderState(D3DRS_ALPHABLENDENABLE));
        EXPECT_EQ(D3DZB_TRUE, LastRenderState(D3DRS_ZENABLE));
    }

    // A device reset starts solid again, and the block knows it.
    ASSERT_EQ(S_OK, app.FreeVolatileResources());
    // The loop ended on solid, so W is pressed to give the rebuild a wireframe fill to clear.
    Key('W');
    ASSERT_EQ(S_OK, app.BuildVolatileResources());
    EXPECT_FALSE(app.wireframeFill);
}

} // namespace

namespace
{

// A whole UTF-8 sequence, a sequence cut short by the end of the text, a stray continuation byte
// and a single code page byte each become one question mark, however many bytes they take.
TEST(OverlayText, EachCharacterWithoutAGlyphIsOneQuestionMark)
{
    const struct
    {
        const char* text;
        size_t shownSize;
        const char* shown;
    } cases[] = {
        {"Settings opened from a.png", 64, "Settings opened from a.png"},
        {"\xE6\xBC\xA2\xE5\xAD\x97.png", 64, "??.png"},       // Chinese, three bytes each
        {"caf\xC3\xA9 cr\xC3\xA8me", 64, "caf? cr?me"},       // two bytes each
        {"\xF0\x9F\x98\x80 and \xE2\x82\xAC", 64, "? and ?"}, // four and three bytes
        {"caf\xE9 (a code page's byte)", 64, "caf? (a code page's byte)"},
        {"cut \xE6\xBC", 64, "cut ?"},
        {"\xA9 alone", 64, "? alone"},
        {"\xE6\xBC\xA2\xE5\xAD\x97.png", 4, "??."},
        {"", 4, ""},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.shown);
        char strShown[64];
        OverlayText(testCase.text, strShown, testCase.shownSize);
        EXPECT_STREQ(testCase.shown, strShown);
    }
}

} // namespace
