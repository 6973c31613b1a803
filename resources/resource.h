// Identifiers of the program's resources and menu commands, beside those the
// framework's window, menus and "Select Device" dialog are built with.
#pragma once

#include "framework/framework_resources.h"

#define IDM_TEXTURE_STONE 40011
#define IDM_TEXTURE_CLOUDS 40012
#define IDM_TEXTURE_MARBLE 40013
#define IDM_TEXTURE_WOOD 40014
#define IDM_COPY_TEXTURE 40015

// Larger copies and seamless mode.
#define IDM_COPY_TEXTURE_512 40031
#define IDM_COPY_TEXTURE_1024 40032
#define IDM_COPY_TEXTURE_2048 40033
#define IDM_SEAMLESS 40034

// The settings as text and the information block.
#define IDM_SHOW_INFORMATION 40035
#define IDM_PASTE_SETTINGS 40036
#define IDM_RESET_SETTINGS 40037

// Files out: the export, its cancel, and settings read from a picture.
#define IDM_EXPORT 40038
#define IDM_CANCEL_EXPORT 40039
#define IDM_OPEN_SETTINGS 40040

// The picture repeated across the window.
#define IDM_TILE_PREVIEW 40043
// The settings one change back and forward again.
#define IDM_UNDO 40041
#define IDM_REDO 40042

// The Export dialog.
#define IDD_EXPORT 145
#define IDC_EXPORT_SIZE 1100
#define IDC_EXPORT_COLOUR 1101
#define IDC_EXPORT_HEIGHT 1102
#define IDC_EXPORT_NORMAL 1103
#define IDC_EXPORT_GREEN_UP 1104
#define IDC_EXPORT_GREEN_DOWN 1105
#define IDC_EXPORT_STRENGTH_LABEL 1106
#define IDC_EXPORT_STRENGTH 1107
#define IDC_EXPORT_DETAIL_GROUP 1108
#define IDC_EXPORT_DETAIL_TEXEL 1109
#define IDC_EXPORT_DETAIL_SCREEN 1110
#define IDC_EXPORT_HEIGHT_NOTE 1111
#define IDC_EXPORT_HEIGHT_GROUP 1112
#define IDC_EXPORT_HEIGHT_LOOK 1113
#define IDC_EXPORT_HEIGHT_NOISE 1114

// The settings panel: its command and its controls. Each number's field,
// slider and label follow one another, so a number's controls are its
// field's identifier plus PANEL_SLIDER_OFFSET.
#define IDM_SETTINGS_PANEL 40044
// File > Export preview and its map.
#define IDM_EXPORT_PREVIEW 40045
#define IDM_EXPORT_PREVIEW_MAP 40046
#define IDD_SETTINGS 146
#define IDC_PANEL_LOOK 1200
#define IDC_PANEL_SEAMLESS 1201
#define IDC_PANEL_SCALE 1210
#define IDC_PANEL_LACUNARITY 1211
#define IDC_PANEL_OFFSET_X 1212
#define IDC_PANEL_OFFSET_Y 1213
#define IDC_PANEL_OFFSET_Z 1214
#define IDC_PANEL_SCALE_SLIDER 1220
#define IDC_PANEL_LACUNARITY_SLIDER 1221
#define IDC_PANEL_OFFSET_X_SLIDER 1222
#define IDC_PANEL_OFFSET_Y_SLIDER 1223
#define IDC_PANEL_OFFSET_Z_SLIDER 1224
#define IDC_PANEL_OCTAVE_1 1231
#define IDC_PANEL_OCTAVE_2 1232
#define IDC_PANEL_OCTAVE_3 1233
#define IDC_PANEL_OCTAVE_4 1234
#define IDC_PANEL_OCTAVE_5 1235
#define IDC_PANEL_OCTAVE_6 1236
#define IDC_PANEL_OCTAVE_7 1237
#define IDC_PANEL_OCTAVE_8 1238
#define IDC_PANEL_OCTAVE_9 1239
#define IDC_PANEL_RELIEF 1240
#define IDC_PANEL_WIREFRAME 1241
#define IDC_PANEL_BLENDING 1242
#define IDC_PANEL_VERTEX_PROGRAM 1243
#define IDC_PANEL_FAULT 1250

// Presets: settings kept under a name, the built-in ones and the user's.
#define IDM_SAVE_PRESET 40050
#define IDM_PRESET_FIRST 40100
#define IDM_PRESET_LAST 40199
#define IDM_DELETE_PRESET_FIRST 40200
#define IDM_DELETE_PRESET_LAST 40299
#define IDD_SAVE_PRESET 147
#define IDC_PRESET_NAME_LABEL 1300
#define IDC_PRESET_NAME 1301
