// What an export is asked to write, whether the Export dialog fills it in or
// the command line for batch use gives it: the request, the command line
// read into it, its usage text and the names of the maps' files. Pure logic:
// nothing here opens a file, a window or a device.
//
//   tessaly.exe export FILE.png [preset=NAME] [fields of the settings line] [size=N]
//               [maps=colour,height,normal] [normal=up|down] [strength=S]
//               [detail=screen|texel] [height=look|noise]
//   tessaly.exe --help        (also -h and /?)
#pragma once

#include <windows.h>

#include <stddef.h>

#include "files/file_names.h"
#include "files/presets.h"
#include "picture/scene_settings.h"

// The maps an export writes, where each stands in EXPORT_MAPS
// (export_maps.h) and ExportRequest::paths. The colour map comes first: its
// name is FILE's own.
enum ExportMapSlot
{
    EXPORT_MAP_SLOT_COLOUR,
    EXPORT_MAP_SLOT_HEIGHT,
    EXPORT_MAP_SLOT_NORMAL,
    EXPORT_MAP_COUNT,
};

// The same maps as bits of ExportRequest::maps.
enum ExportMapFlag
{
    EXPORT_MAP_COLOUR = 1 << EXPORT_MAP_SLOT_COLOUR, // FILE.png
    EXPORT_MAP_HEIGHT = 1 << EXPORT_MAP_SLOT_HEIGHT, // FILE_height.png
    EXPORT_MAP_NORMAL = 1 << EXPORT_MAP_SLOT_NORMAL, // FILE_normal.png
};

// Which way the normal map's green channel points.
enum NormalMapGreen
{
    NORMAL_MAP_GREEN_UP,   // +Y up, as OpenGL, glTF and Blender read it
    NORMAL_MAP_GREEN_DOWN, // +Y down, as Direct3D engines read it
};

enum ExportDetail
{
    EXPORT_DETAIL_TEXEL,  // the noise's finest detail follows the file's texels
    EXPORT_DETAIL_SCREEN, // the detail the window's 128 x 128 image has
};

// What the height map (and the normal map made from it) holds.
enum ExportHeight
{
    EXPORT_HEIGHT_LOOK,  // the look's shaped value, over the whole 16-bit range the look reaches
    EXPORT_HEIGHT_NOISE, // the bare noise sum, the same for every look
};

// The sizes an export can have, texels a side.
extern const int EXPORT_SIZES[];
extern const int EXPORT_SIZE_COUNT;
const float MAX_NORMAL_STRENGTH = 100.0f;
// The strength is the height map's whole range, black to white, as a
// fraction of the texture's width. A quarter gives stone a mean tilt of
// about 25 degrees at 1024 texels to the texel; 1, a range as tall as the
// texture is wide, turns most of it into walls.
const float DEFAULT_NORMAL_STRENGTH = 0.25f;

struct ExportRequest
{
    // Each map's file, by its ExportMapSlot. The colour map's is always
    // there: FILE as given, with ".png" added when it had no extension. The
    // others are filled only when their maps are asked for; empty otherwise.
    char paths[EXPORT_MAP_COUNT][FILE_PATH_SIZE];
    SceneSettings settings;
    int size;   // one of EXPORT_SIZES
    DWORD maps; // EXPORT_MAP_ bits, at least one
    NormalMapGreen normalGreen;
    float normalStrength; // the height range / the width: above 0, at most MAX_NORMAL_STRENGTH
    ExportDetail detail;
    ExportHeight height;
};

// The values of every field the command line leaves out: the start settings,
// 1024 a side, the colour map only, green up, DEFAULT_NORMAL_STRENGTH, texel
// detail, heights from the look. No paths.
ExportRequest DefaultExportRequest();

// The exit codes of a run from the command line.
const int EXIT_CODE_SUCCESS = 0;
const int EXIT_CODE_EXPORT_FAILED = 1; // the device or a file failed
const int EXIT_CODE_BAD_ARGUMENTS = 2;

// Enough for any message ParseExportArguments writes, a whole path included.
const size_t EXPORT_ERROR_SIZE = FILE_PATH_SIZE + 128;

// The file's own name in a path: what follows its last folder separator or
// drive colon.
const char* FileNameOf(const char* strPath);

// The file of one map (an EXPORT_MAP_ value) of FILE: FILE itself for the
// colour map, the others with "_height" or "_normal" before the ".png". FILE
// ends in ".png" in any case, which the names keep, or has no extension at
// all, and then gets ".png" (a folder's dots do not count). Another
// extension is refused rather than written over with PNG data or turned into
// "a.jpg.png"; so are an empty name, a name that ends in a folder separator,
// and characters no file name can hold. A name (UTF-8) that would not fit
// pathSize, or would have MAX_PATH UTF-16 units or more, is refused, never
// cut. False with the reason in strError on any fault.
bool ExportMapPath(const char* strFile, DWORD dwMap, char* strPath, size_t pathSize, char* strError,
                   size_t errorSize);

// Every path of the request anew from FILE: the colour map's always, the
// others only for the maps asked for, the rest empty. False with
// ExportMapPath's reason at the first that is refused.
bool MakeExportMapPaths(const char* strFile, ExportRequest* pRequest, char* strError, size_t errorSize);

enum CommandLineAction
{
    COMMAND_LINE_GUI,    // no arguments: the program opens its window
    COMMAND_LINE_HELP,   // print EXPORT_USAGE_TEXT
    COMMAND_LINE_EXPORT, // *pRequest holds the export
    COMMAND_LINE_BAD,    // strError says what is wrong
};

// Reads the arguments as main gets them (argv[0] the program). The first
// names the command: "export", or --help, -h or /?. After "export", in any
// order: FILE, the settings line's fields and the export's own fields,
// each at most once. An argument NAME=VALUE is a field when no '\', '/' or
// ':' comes before its '=', so a path may hold '=' in a folder's name; any
// other argument is FILE, and a second one is refused. The settings fields
// are read by ParseSettingsLine, on the start settings, so they follow its
// rules and refusal texts; a lone word "tessaly" is passed over, so a copied
// settings line can follow FILE as it is. Names and words are case-blind.
// preset=NAME starts the settings from that preset of pPresets (the built-in
// ones and the user's as loaded; NULL for the built-in ones alone) instead
// of the start settings, and the settings fields, wherever they stand, change
// it; a name no preset has is refused. strError names the first bad
// argument; *pRequest is written only for COMMAND_LINE_EXPORT.
CommandLineAction ParseExportArguments(int argc, const char* const* argv, ExportRequest* pRequest,
                                       char* strError, size_t errorSize, const CPresets* pPresets = NULL);

// The settings line of the request's picture followed by its export fields
// ("... seamless=off size=1024 maps=colour,height normal=up strength=1
// detail=texel height=look"), which every file of the export carries. Cut to textSize.
const size_t EXPORT_LINE_SIZE = 320;
void FormatExportLine(const ExportRequest& request, char* strText, size_t textSize);

// The export fields of a file's line (size, maps, normal, strength, detail,
// by the command line's rules) onto *pRequest, every other field passed
// over. False, with *pRequest as it was, when the line has none of them, or
// one is bad or given twice.
bool ReadExportFieldsOfLine(const char* pText, size_t length, ExportRequest* pRequest);

// What --help prints: synopsis, fields with their defaults, exit codes and an
// example, ending with a line feed.
extern const char* const EXPORT_USAGE_TEXT;
