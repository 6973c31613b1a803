// The information block below the overlay (key I, Texture > Information):
// every setting the keys change, the run state, and the statistics of the
// last regenerated image with a histogram strip of its noise. The statistics
// and the strip are made once per regeneration; a frame only draws them, and
// the text is formatted again only when something it shows has changed.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <stddef.h>

#include "files/file_names.h"
#include "font/texture_font.h"
#include "picture/settings_text.h"
#include "render/status_note.h"

const int HISTOGRAM_BINS = 64;

// Of the noise image as read back: the sum of the octaves as the relief
// shows it, (b - g) / 255 from -1 to 1, b and g being its blue (negative)
// and green (positive) parts.
struct NoiseStatistics
{
    float minimum;
    float maximum;
    float mean;
    float saturatedPercent; // texels with green or blue at 255, where blending clips
    float zeroPercent;      // texels with green and blue both 0: no noise at all
    int histogram[HISTOGRAM_BINS];
    int texelCount;
};

// pTexels[r * pitchTexels + c] for rows and columns 0 to gridSize - 1.
void ComputeNoiseStatistics(const DWORD* pTexels, int pitchTexels, int gridSize,
                            NoiseStatistics* pStatistics);

// The bin of a texel: (b - g) from -255 to 255 in 64 equal parts.
int HistogramBin(int blue, int green);

// Everything the block's text shows. Filled through ZeroMemory first, so two
// of them compare byte for byte.
struct ReadoutState
{
    SceneSettings settings;
    SceneSettings regenerated; // as the last completed regeneration used them
    bool reliefMode;
    bool regeneratedRelief;
    bool haveImage;
    bool running;
    bool vertexProgram;
    bool wireframe;
    bool blending;
    unsigned regeneration; // counts completed regenerations
    // The status line's last note, whole: there it may be shortened to fit
    // the window, and it leaves after a few seconds.
    char lastNote[STATUS_NOTE_SIZE];
    // The width the block's lines are broken to fit, in pixels; 0 for none.
    int lineWidth;
};

// The text with room for the lines that a narrow window breaks.
const size_t READOUT_TEXT_SIZE = 1024 + STATUS_NOTE_SIZE;
// A sentence that names a file, its whole path included.
const size_t READOUT_MESSAGE_SIZE = FILE_PATH_SIZE + 128;

// strText as the overlay's font can show it: its glyphs are the printable
// ASCII ones, so each other character of a UTF-8 text (a file's name in any
// language) becomes one '?', as does a character cut short and each byte
// that is no part of one. Cut to shownSize.
void OverlayText(const char* strText, char* strShown, size_t shownSize);

// The block's lines, separated by line feeds. A value that differs from the
// one of the last regeneration carries a '*'.
void FormatReadoutText(const ReadoutState& state, const NoiseStatistics& statistics, char* strText,
                       size_t textSize);

// A bar or the strip's background, in screen pixels.
struct ReadoutVertex
{
    float x, y, z, rhw;
    D3DCOLOR colour;
};
const DWORD READOUT_VERTEX_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
// The backdrop of the whole block, the strip's background and one quad per
// bin, two triangles each.
const UINT READOUT_STRIP_QUADS = 2 + HISTOGRAM_BINS;
const UINT READOUT_STRIP_VERTICES = 6 * READOUT_STRIP_QUADS;

// Where the block goes: the message line just below the overlay's four
// lines, then the text, then the strip.
const float READOUT_LEFT = 2.0f;
const float READOUT_MESSAGE_Y = 100.0f;
const float READOUT_TEXT_Y = 120.0f;
const int READOUT_TEXT_LINES = 5;
// Where the strip goes until the text has been measured: below five lines
// of at most 20 pixels.
const float READOUT_LINE_HEIGHT = 20.0f;
const float HISTOGRAM_GAP = 4.0f;
const float HISTOGRAM_TOP = READOUT_TEXT_Y + READOUT_TEXT_LINES * READOUT_LINE_HEIGHT + HISTOGRAM_GAP;
const float HISTOGRAM_BAR_WIDTH = 4.0f;
const float HISTOGRAM_HEIGHT = 40.0f;

const float HISTOGRAM_WIDTH = HISTOGRAM_BINS * HISTOGRAM_BAR_WIDTH;

// The strip for these statistics, from top down: the tallest bin fills the
// height. Behind the text (textWidth pixels wide) and the strip lies a
// backdrop, so the lines stay legible over a bright scene.
void BuildHistogramStrip(const NoiseStatistics& statistics, float top, float textWidth,
                         ReadoutVertex* pVertices);

// The width of a text in the font, in pixels: a TextWidthFunction whose
// context is the CTextureFont.
int FontTextWidth(const char* strText, void* pFont);

class CSceneReadout
{
public:
    CSceneReadout();

    // After every completed regeneration, with its image still locked.
    void NoteRegeneration(const DWORD* pTexels, int pitchTexels, int gridSize, const SceneSettings& settings,
                          bool reliefMode);

    // The message line and, when shown, the block. The device's fill mode
    // and blending are put back as the scene has them.
    void Draw(IDirect3DDevice9* pDevice, CTextureFont* pFont, const ReadoutState& state);

    // What the last NoteRegeneration saw.
    const NoiseStatistics& Statistics() const { return statistics; }
    // The text as the last Draw of a shown block formatted it.
    const char* Text() const { return text; }
    // How often that text was formatted.
    unsigned Formats() const { return formats; }

    // The message line: a message stays until another replaces it (a key
    // clears it); a passing one leaves by itself NOTE_SHOWN_MS after dwNow,
    // a tick count of the wall clock, once ExpireMessage sees its time up.
    // Message() is the text as given, ShownMessage() as it is drawn.
    void SetMessage(const char* strMessage);
    void SetPassingMessage(const char* strMessage, DWORD dwNow);
    void ExpireMessage(DWORD dwNow);
    const char* Message() const { return message; }
    const char* ShownMessage() const { return shownMessage; }

    // Filled into a ReadoutState by the scene.
    SceneSettings regeneratedSettings;
    bool regeneratedRelief;
    bool haveImage;
    unsigned regeneration;

    bool shown;

private:
    NoiseStatistics statistics;
    ReadoutVertex strip[READOUT_STRIP_VERTICES];
    float textWidth;
    float stripTop;
    ReadoutState formattedState;
    bool formatted;
    unsigned formats;
    char text[READOUT_TEXT_SIZE];
    char message[READOUT_MESSAGE_SIZE];
    bool messagePasses;
    DWORD messageShownAt;
    char shownMessage[READOUT_MESSAGE_SIZE];
};
