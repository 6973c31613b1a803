// The last session on the real file system of a folder of the test's own
// and a clock the test moves: what each kind of file gives at the start
// (the settings and the one sentence), the write a quiet second after the
// last of many changes and never when nothing changed, the write at the
// end, a refused file kept until the settings change, and failed writes
// that leave the old file and are reported once. Then the scene with it:
// the session's picture before the first regeneration with the menu's
// marks and no undo step, the message of a bad file without a box, the
// main window's timer that brings the write, and a scene that was never
// switched on leaving the user's folder alone.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#include "files/last_session.h"
#include "files/png_file.h"
#include "picture/settings_text.h"
#include "resources/resource.h"
#include "tests/support/fakes/scoped_platform_seams.h"
#include "tests/support/not_files.h"
#include "tests/support/temporary_folder.h"
#include "tests/unit/fake_scene_fixture.h"
#include "ui/look_commands.h"

namespace
{

// Serves both as file content and as the text expected from LineOf, so it has to match
// FormatSettingsLine's output character for character, field order and blanks included.
const std::string START_LINE =
    "tessaly look=stone scale=1 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678 seamless=off";
// Differs from START_LINE in every field, so a restore that dropped one would show. It is also in
// the written form: rewriting the same settings would leave the same bytes, which is why the tests
// count renames besides comparing the file.
const std::string WOOD_LINE =
    "tessaly look=wood scale=0.15 lacunarity=2.05 x=-1.5 y=0.03125 z=7 octaves=1359 seamless=on";
// Begins with the colon because the sentences join it directly, after "No last session" as well as
// after the closing bracket of a refusal's reason.
const std::string START_NOTE = ": started with the start values";

// The clock in milliseconds. It is a global because the session takes a plain function pointer,
// which can carry no object; both fixtures set it afresh in SetUp, and the tests then only add to
// it.
DWORD g_now = 0;
DWORD WINAPI FakeTickCount()
{
    return g_now;
}

int g_moves = 0;
// ERROR_SUCCESS lets the real call through; any other value makes the matching step fail with that
// code, without touching the disk.
DWORD g_createError = ERROR_SUCCESS;
DWORD g_moveError = ERROR_SUCCESS;

// Stands in for the creation of the new file during a write. With an error set it behaves as a
// failed CreateFile does: INVALID_HANDLE_VALUE, and the code left for GetLastError.
HANDLE InjectedCreate(const char* strName, DWORD dwAccess, DWORD dwShare, DWORD dwDisposition, DWORD dwFlags)
{
    if (g_createError != ERROR_SUCCESS)
    {
        SetLastError(g_createError);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileUtf8(strName, dwAccess, dwShare, dwDisposition, dwFlags);
}

// Every write that gets as far as the new file taking the target's name.
BOOL CountingMove(const char* strFrom, const char* strTo, DWORD dwFlags)
{
    // Counted before the injected failure, so a refused rename counts as well. A write that fails
    // at the creation does not get here and leaves the count alone.
    ++g_moves;
    if (g_moveError != ERROR_SUCCESS)
    {
        // The reason in the reported sentence depends on this code: ERROR_SHARING_VIOLATION has to
        // come out as "open in another program".
        SetLastError(g_moveError);
        return FALSE;
    }
    return MoveFileUtf8(strFrom, strTo, dwFlags);
}

// Settings as text, so that a failed comparison shows the fields that differ. The view is not part
// of SceneSettings and so does not appear here; tests that need it add " view=flat" or the like
// themselves.
std::string LineOf(const SceneSettings& settings)
{
    char strLine[SETTINGS_LINE_SIZE];
    FormatSettingsLine(settings, strLine, sizeof(strLine));
    return strLine;
}

bool FileExists(const std::string& strPath)
{
    // Asks for attributes instead of opening, so a file held by another program is still found. A
    // folder of that name counts as existing too.
    return GetFileAttributesA(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The file's seams of WriteFileSafely replaced for the life of the object:
// renames counted, creations and renames failing on demand.
class CInjectedFileCalls
{
public:
    // The whole set of seams is copied before the body replaces two of them. Count and errors are
    // cleared here as well, because they are globals and would otherwise carry over from the test
    // before.
    CInjectedFileCalls() : saved(safeFileSeams)
    {
        g_moves = 0;
        g_createError = ERROR_SUCCESS;
        g_moveError = ERROR_SUCCESS;
        safeFileSeams.createFile = InjectedCreate;
        safeFileSeams.moveFile = CountingMove;
    }
    ~CInjectedFileCalls() { safeFileSeams = saved; }

private:
    SafeFileSeams saved;
};

// The session here is switched on but has not read anything. A test first puts its file in place
// and then calls Restore, or makes further CLastSession objects on the same path to play the next
// start of the program.
class LastSessionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // folder of its own.
        ASSERT_FALSE(folder.Path().empty());
        g_now = 50000;
        path = folder.Path("session.txt");
        // Hands over the path and the clock. The tests write their file after this call and still
        // get it back, so the reading has to stay in Restore.
        session.SwitchOn(path.c_str(), FakeTickCount);
    }

    // Restore, expected to give strLine without a word.
    SceneSettings RestoreQuietly(const std::string& strLine)
    {
        SceneSettings restored;
        // Filled beforehand so that the empty string expected below proves that Restore cleared
        // the message itself.
        char strMessage[LAST_SESSION_MESSAGE_SIZE] = "unchanged";
        EXPECT_EQ(LAST_SESSION_RESTORED, session.Restore(&restored, strMessage, sizeof(strMessage)));
        EXPECT_STREQ("", strMessage);
        EXPECT_EQ(strLine, LineOf(restored));
        return restored;
    }

    // One look at the current settings, as the main window's timer would take it. The buffer is
    // refilled at each look, so a text printed with a failed expectation belongs to this call and
    // not to an earlier one.
    LastSessionWrite Watch(const SceneSettings& current)
    {
        snprintf(strError, sizeof(strError), "unchanged");
        return session.Watch(current, strError, sizeof(strError));
    }

    // Members are destroyed in reverse order: the session goes first, then the real file calls
    // come back, and the folder outlives both.
    CTemporaryFolder folder;
    std::string path;
    CInjectedFileCalls fileCalls;
    CLastSession session;
    char strError[SAFE_WRITE_ERROR_SIZE] = "";
};

// What is put at the session's path before a case starts. The two kinds of file differ only in the
// handle kept open during Restore.
enum FileKind
{
    NO_FILE,
    FILE_WITH_BYTES,
    FOLDER_IN_ITS_PLACE,
    FILE_HELD_WITHOUT_SHARING,
};

// Each case runs a whole life of the program in which the user changes nothing: a new session
// restores, its settings go straight back into Finish, and the folder is then checked for what was
// written or left behind.
TEST_F(LastSessionTest, EachKindOfFileGivesItsSettingsAndOneSentence)
{
    const std::string strMissing = "No last session" + START_NOTE;
    const std::string strUnreadable = "The last session could not be read" + START_NOTE;
    const std::string strRefused = "The last session was refused (";
    // "tessaly look=clouds" has 19 characters, so the blanks fill the line to exactly the limit:
    // 19 + 4077 = 4096. One blank more makes the case that is too long.
    const std::string strLongGood = "tessaly look=clouds" + std::string(SETTINGS_TEXT_LIMIT - 19, ' ');
    // The limit's last characters are a number's: a line cut short would
    // read as another.
    const std::string strLongX =
        "tessaly look=clouds" + std::string(SETTINGS_TEXT_LIMIT - 26, ' ') + "x=12345";
    const struct
    {
        const char* name;
        FileKind kind;
        // A std::string, because some cases hold NUL bytes. Those give their length by hand, as
        // the constructor without one stops at the first NUL: 17 characters, the NUL and 11 more
        // make the 29 of the good line with a NUL.
        std::string bytes;
        LastSessionStart start;
        std::string line;
        std::string message;
    } cases[] = {
        {"missing", NO_FILE, "", LAST_SESSION_MISSING, START_LINE, strMissing},
        {"empty", FILE_WITH_BYTES, "", LAST_SESSION_REFUSED, START_LINE,
         strRefused + "the text is empty)" + START_NOTE},
        {"only blanks", FILE_WITH_BYTES, " \t\r\n  \r\n", LAST_SESSION_REFUSED, START_LINE,
         strRefused + "the text is empty)" + START_NOTE},
        {"a good line", FILE_WITH_BYTES, WOOD_LINE, LAST_SESSION_RESTORED, WOOD_LINE, ""},
        {"a good line with CR LF and blanks after", FILE_WITH_BYTES, WOOD_LINE + "\r\n  \r\n\r\n",
         LAST_SESSION_RESTORED, WOOD_LINE, ""},
        {"a good line saved as UTF-8 with its mark", FILE_WITH_BYTES, "\xEF\xBB\xBF" + WOOD_LINE + "\r\n",
         LAST_SESSION_RESTORED, WOOD_LINE, ""},
        {"some fields, the others at their start values", FILE_WITH_BYTES, "tessaly look=marble z=2\n",
         LAST_SESSION_RESTORED,
         "tessaly look=marble scale=1 lacunarity=1.5 x=0 y=0 z=2 octaves=12345678 seamless=off", ""},
        {"a line with a bad field", FILE_WITH_BYTES, "tessaly look=wood scale=big\r\n", LAST_SESSION_REFUSED,
         START_LINE, strRefused + "scale: 'big' is not a number)" + START_NOTE},
        {"another program's line", FILE_WITH_BYTES, "look=wood\r\n", LAST_SESSION_REFUSED, START_LINE,
         strRefused + "the text does not start with tessaly)" + START_NOTE},
        {"junk bytes", FILE_WITH_BYTES, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         LAST_SESSION_REFUSED, START_LINE, strRefused + "the file is not a line of text)" + START_NOTE},
        {"a good line, a NUL and more", FILE_WITH_BYTES, std::string("tessaly look=wood\0seamless=on", 29),
         LAST_SESSION_REFUSED, START_LINE, strRefused + "the file is not a line of text)" + START_NOTE},
        {"as long as a line may be", FILE_WITH_BYTES, strLongGood, LAST_SESSION_RESTORED,
         "tessaly look=clouds scale=1 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678 seamless=off", ""},
        {"longer than a line may be", FILE_WITH_BYTES, strLongGood + " ", LAST_SESSION_REFUSED, START_LINE,
         strRefused + "the file is longer than 4096 characters)" + START_NOTE},
        {"a UTF-8 mark and as long as a line may be", FILE_WITH_BYTES, "\xEF\xBB\xBF" + strLongX,
         LAST_SESSION_RESTORED,
         "tessaly look=clouds scale=1 lacunarity=1.5 x=12345 y=0 z=0 octaves=12345678 seamless=off", ""},
        {"a UTF-8 mark and longer than a line may be", FILE_WITH_BYTES, "\xEF\xBB\xBF" + strLongX + " ",
         LAST_SESSION_REFUSED, START_LINE,
         strRefused + "the file is longer than 4096 characters)" + START_NOTE},
        {"a folder in the file's place", FOLDER_IN_ITS_PLACE, "", LAST_SESSION_REFUSED, START_LINE,
         strRefused + "session.txt is a folder, not a file)" + START_NOTE},
        {"held open by another program", FILE_HELD_WITHOUT_SHARING, WOOD_LINE, LAST_SESSION_UNREADABLE,
         START_LINE, strUnreadable},
    };
    ASSERT_EQ(SETTINGS_TEXT_LIMIT, strLongGood.size());
    // The length matters because the UTF-8 mark adds three bytes in front. If they were counted
    // against the limit and the text were cut there, "x=12345" would lose its last three digits
    // and be read as a valid x=12.
    ASSERT_EQ(SETTINGS_TEXT_LIMIT, strLongX.size());
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Clears what the case before left. Each call removes just its own kind, a folder or a
        // file, so at least one of the two fails every time and the results are not looked at.
        RemoveDirectoryA(path.c_str());
        DeleteFileA(path.c_str());
        if (test.kind == FILE_WITH_BYTES || test.kind == FILE_HELD_WITHOUT_SHARING)
        {
            ASSERT_TRUE(WriteWholeFile(path, test.bytes));
        }
        if (test.kind == FOLDER_IN_ITS_PLACE)
        {
            ASSERT_TRUE(CreateDirectoryA(path.c_str(), NULL));
        }
        HANDLE hHeld = INVALID_HANDLE_VALUE;
        if (test.kind == FILE_HELD_WITHOUT_SHARING)
        {
            // A share mode of 0 makes any other open of the file fail while this handle lives,
            // which is how Restore meets a file that exists but cannot be read.
            hHeld = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
            ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
        }

        // A new object for each case, since a session remembers what it restored and what it has
        // reported.
        CLastSession fresh;
        fresh.SwitchOn(path.c_str(), FakeTickCount);
        SceneSettings restored;
        char strMessage[LAST_SESSION_MESSAGE_SIZE] = "unchanged";
        EXPECT_EQ(test.start, fresh.Restore(&restored, strMessage, sizeof(strMessage)));
        EXPECT_EQ(test.line, LineOf(restored));
        EXPECT_EQ(test.message, strMessage);
        if (hHeld != INVALID_HANDLE_VALUE)
        {
            // Closed before Finish, so that the missing write below is the session's own decision
            // and not the effect of a locked file. ReadWholeFile needs the file free as well.
            CloseHandle(hHeld);
        }

        // Ended with nothing changed: only a missing file is written (with
        // the start values); any other is left as the user may want to look
        // at it.
        g_moves = 0;
        // Finish without any Watch before it: it has to find out by itself whether the settings
        // differ from what the file gave.
        const LastSessionWrite written = fresh.Finish(restored, strError, sizeof(strError));
        if (test.kind == NO_FILE)
        {
            EXPECT_EQ(LAST_SESSION_WRITTEN, written) << strError;
            EXPECT_EQ(START_LINE + "\r\n", ReadWholeFile(path));
        }
        else
        {
            // For a refused file the settings are the start values, which the file does not hold.
            // That difference alone must not count as a change, or the user's damaged line would
            // be lost.
            EXPECT_EQ(LAST_SESSION_NOT_WRITTEN, written);
            EXPECT_EQ(0, g_moves);
        }
        if (test.kind == FILE_WITH_BYTES || test.kind == FILE_HELD_WITHOUT_SHARING)
        {
            EXPECT_EQ(test.bytes, ReadWholeFile(path)) << "the file as it was";
        }
        // A write goes through a new file that then takes the target's name. A second name in the
        // folder would be such a file left behind.
        EXPECT_EQ(std::vector<std::string>{"session.txt"}, FolderNames(folder.Path()));
    }
    RemoveDirectoryA(path.c_str());
}

// The paths and the expected reasons come from CNotFiles. Such a path is treated like a refused
// file and not like a missing one: ending with the start values unchanged must not write to it.
TEST_F(LastSessionTest, WhatIsNoFileOnADiskIsRefusedAtOnceAndLeftAlone)
{
    CNotFiles notFiles(folder.Path());
    for (const NotAFile& notFile : notFiles.Cases())
    {
        SCOPED_TRACE(notFile.kind);
        CLastSession fresh;
        fresh.SwitchOn(notFile.path.c_str(), FakeTickCount);
        SceneSettings restored;
        char strMessage[LAST_SESSION_MESSAGE_SIZE] = "";
        // Starts as the wrong answer on purpose, so that a call that did not deliver its result
        // cannot pass the expectation below.
        LastSessionStart start = LAST_SESSION_RESTORED;
        CallOrEndTheTest(notFile.kind,
                         [&] { start = fresh.Restore(&restored, strMessage, sizeof(strMessage)); });
        EXPECT_EQ(LAST_SESSION_REFUSED, start);
        EXPECT_EQ("The last session was refused (" + notFile.reason + ")" + START_NOTE, strMessage);
        EXPECT_EQ(START_LINE, LineOf(restored));
        g_moves = 0;
        EXPECT_EQ(LAST_SESSION_NOT_WRITTEN, fresh.Finish(restored, strError, sizeof(strError)));
        EXPECT_EQ(0, g_moves);
    }
}

// The wait is counted from the last change and not from the first. Forty changes 50 ms apart span
// two seconds, longer than the quiet time, and still nothing may be written in between.
TEST_F(LastSessionTest, ABurstOfChangesIsWrittenOnceAQuietSecondAfterTheLast)
{
    ASSERT_TRUE(WriteWholeFile(path, WOOD_LINE + "\r\n"));
    SceneSettings current = RestoreQuietly(WOOD_LINE);
    // INFINITE means that no write is pending; any other value is the number of milliseconds until
    // one is due.
    EXPECT_EQ(INFINITE, session.TimeToWrite()) << "no change waits";

    // A held key: a change every 50 ms for two seconds.
    for (int i = 0; i < 40; i++)
    {
        // The clock moves before the look because Watch dates a change by the moment it first sees
        // it. TimeToWrite therefore gives the full quiet time right after each change.
        g_now += 50;
        // 0.03125 is 1/32, which a float holds exactly and which is far too large to vanish in the
        // sum, so each pass is a real change.
        current.noiseScale += 0.03125f;
        EXPECT_EQ(LAST_SESSION_NOT_WRITTEN, Watch(current));
        EXPECT_EQ(LAST_SESSION_QUIET_MS, session.TimeToWrite());
    }
    // One millisecond short of the quiet time. The look taken here sees the same settings as
    // before and must not restart the wait, or the write would not be due one millisecond later.
    g_now += LAST_SESSION_QUIET_MS - 1;
    EXPECT_EQ(1u, session.TimeToWrite());
    EXPECT_EQ(LAST_SESSION_NOT_WRITTEN, Watch(current));
    EXPECT_EQ(0, g_moves);
    EXPECT_EQ(WOOD_LINE + "\r\n", ReadWholeFile(path)) << "nothing written while the key was held";

    g_now += 1;
    // Zero only says that the write is due; the next Watch does it.
    EXPECT_EQ(0u, session.TimeToWrite());
    EXPECT_EQ(LAST_SESSION_WRITTEN, Watch(current)) << strError;
    EXPECT_EQ(1, g_moves);
    EXPECT_EQ(LineOf(current) + "\r\n", ReadWholeFile(path));
    EXPECT_EQ(INFINITE, session.TimeToWrite());

    // Nothing changed since: a minute of looks, and the end, write nothing.
    for (int i = 0; i < 60; i++)
    {
        g_now += 1000;
        // The written settings have become the new basis for comparison. Against the restored ones
        // these would still look changed and be written again.
        EXPECT_EQ(LAST_SESSION_NOT_WRITTEN, Watch(current));
    }
    EXPECT_EQ(LAST_SESSION_NOT_WRITTEN, session.Finish(current, strError, sizeof(strError)));
    EXPECT_EQ(1, g_moves);
    EXPECT_EQ(std::vector<std::string>{"session.txt"}, FolderNames(folder.Path()));
}

// What counts is whether the settings differ from those the file holds, not whether something
// moved in between or whether the text would come out the same.
TEST_F(LastSessionTest, AChangeUndoneWithinTheSecondAndAHandWrittenFileAreNotRewritten)
{
    // A short hand-written line holds these settings as well as the full
    // one would: it stays as the user wrote it.
    ASSERT_TRUE(WriteWholeFile(path, "tessaly look=marble\n"));
    const SceneSettings start = RestoreQuietly("tessaly look=marble scale=1 lacunarity=1.5 x=0 y=0 z=0 "
                                               "octaves=12345678 seamless=off");
    SceneSettings changed = start;
    changed.seamless = true;
    g_now += 10;
    Watch(changed);
    g_now += 300;
    // Back to the file's settings after 300 ms, within the quiet time, so the change seen before
    // has not been written yet.
    Watch(start);
    // Now the quiet time has passed since the change back as well. A session that merely noted
    // "something changed" would write at the next look.
    g_now += LAST_SESSION_QUIET_MS;
    EXPECT_EQ(LAST_SESSION_NOT_WRITTEN, Watch(start));
    EXPECT_EQ(LAST_SESSION_NOT_WRITTEN, session.Finish(start, strError, sizeof(strError)));
    EXPECT_EQ(0, g_moves);
    EXPECT_EQ("tessaly look=marble\n", ReadWholeFile(path));
}

TEST_F(LastSessionTest, TheEndWritesAtOnceWhatTheNextStartGetsBackBitForBit)
{
    SceneSettings start;
    char strMessage[LAST_SESSION_MESSAGE_SIZE] = "";
    ASSERT_EQ(LAST_SESSION_MISSING, session.Restore(&start, strMessage, sizeof(strMessage)));

    // Numbers that no short decimal holds exactly.
    SceneSettings ended = start;
    ended.textureLook = LookOfCommand(IDM_TEXTURE_CLOUDS);
    ended.noiseScale = 0.1f;
    // The float next above 1. With six significant digits it would be written as 1 and the
    // difference lost.
    ended.lacunarity = 1.0000001f;
    ended.noiseOffset[0] = -1e-7f;
    // Held as 123456.7890625, where neighbouring floats are 1/128 apart. Six digits would give
    // 123457, so the text needs as many digits as bring back the same float.
    ended.noiseOffset[2] = 123456.79f;
    ended.octaveEnabled[0] = false;
    ended.octaveEnabled[8] = true;
    ended.seamless = true;
    g_now += 10;
    EXPECT_EQ(LAST_SESSION_NOT_WRITTEN, Watch(ended));
    // Esc a moment after the last key: the quiet second is not waited for.
    g_now += 10;
    // Only 10 ms after the change was seen: Finish writes whatever is unsaved without regard to
    // TimeToWrite.
    EXPECT_EQ(LAST_SESSION_WRITTEN, session.Finish(ended, strError, sizeof(strError))) << strError;
    EXPECT_EQ(INFINITE, session.TimeToWrite());

    CLastSession next;
    next.SwitchOn(path.c_str(), FakeTickCount);
    SceneSettings restored;
    EXPECT_EQ(LAST_SESSION_RESTORED, next.Restore(&restored, strMessage, sizeof(strMessage)));
    // The values themselves are compared, not their lines. If the formatter dropped digits, both
    // lines would have dropped the same ones and would agree.
    EXPECT_TRUE(SameSceneSettings(ended, restored)) << LineOf(restored);
}

// The view travels in the same line but beside SceneSettings, through View and SetView. Its name
// and value are read in any case and at any place in the line, and a bad view refuses the whole
// line, not just that field.
TEST_F(LastSessionTest, TheViewIsKeptWithTheSettingsAndAFileWithoutItStartsInRelief)
{
    const struct
    {
        const char* name;
        std::string file;
        LastSessionStart start;
        SessionView view;
    } cases[] = {
        {"a file of before", WOOD_LINE + "\r\n", LAST_SESSION_RESTORED, SESSION_VIEW_RELIEF},
        {"flat, anywhere in the line", "tessaly View=FLAT look=wood\r\n", LAST_SESSION_RESTORED,
         SESSION_VIEW_FLAT},
        {"relief named", START_LINE + " view=relief", LAST_SESSION_RESTORED, SESSION_VIEW_RELIEF},
        {"the export preview", START_LINE + " view=preview", LAST_SESSION_RESTORED, SESSION_VIEW_PREVIEW},
        {"no such view", START_LINE + " view=sideways", LAST_SESSION_REFUSED, SESSION_VIEW_RELIEF},
        {"given twice", START_LINE + " view=flat view=flat", LAST_SESSION_REFUSED, SESSION_VIEW_RELIEF},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(WriteWholeFile(path, test.file));
        CLastSession fresh;
        fresh.SwitchOn(path.c_str(), FakeTickCount);
        SceneSettings restored;
        char strMessage[LAST_SESSION_MESSAGE_SIZE] = "";
        EXPECT_EQ(test.start, fresh.Restore(&restored, strMessage, sizeof(strMessage))) << strMessage;
        // A refused line gives the relief even where it named a valid view, as "view=flat" twice
        // does: nothing is taken from it.
        EXPECT_EQ(test.view, fresh.View());
    }

    // A change of the view alone waits its quiet second as a change of the
    // settings does, and the next start gets it back.
    ASSERT_TRUE(WriteWholeFile(path, WOOD_LINE + "\r\n"));
    const SceneSettings current = RestoreQuietly(WOOD_LINE);
    // SetView just tells the session the view; the quiet time starts with the next Watch, which
    // sees that it differs from the file's.
    session.SetView(SESSION_VIEW_FLAT);
    EXPECT_EQ(LAST_SESSION_NOT_WRITTEN, Watch(current));
    g_now += LAST_SESSION_QUIET_MS;
    EXPECT_EQ(LAST_SESSION_WRITTEN, Watch(current)) << strError;
    // The view is added after the settings, and only when it is not the relief.
    EXPECT_EQ(WOOD_LINE + " view=flat\r\n", ReadWholeFile(path));
    CLastSession next;
    next.SwitchOn(path.c_str(), FakeTickCount);
    SceneSettings restored;
    char strMessage[LAST_SESSION_MESSAGE_SIZE] = "";
    EXPECT_EQ(LAST_SESSION_RESTORED, next.Restore(&restored, strMessage, sizeof(strMessage))) << strMessage;
    EXPECT_EQ(WOOD_LINE, LineOf(restored));
    EXPECT_EQ(SESSION_VIEW_FLAT, next.View());
    // Back to the relief, the file is as files were before.
    next.SetView(SESSION_VIEW_RELIEF);
    // The relief is written by leaving the field out, so the file ends up with the same bytes as
    // one that has no view at all.
    EXPECT_EQ(LAST_SESSION_WRITTEN, next.Finish(restored, strError, sizeof(strError))) << strError;
    EXPECT_EQ(WOOD_LINE + "\r\n", ReadWholeFile(path));
}

TEST_F(LastSessionTest, ARefusedFileIsReplacedOnceTheSettingsChange)
{
    ASSERT_TRUE(WriteWholeFile(path, "tessaly look=granite\r\n"));
    SceneSettings current;
    char strMessage[LAST_SESSION_MESSAGE_SIZE] = "";
    ASSERT_EQ(LAST_SESSION_REFUSED, session.Restore(&current, strMessage, sizeof(strMessage)));
    current.noiseOffset[1] += 0.03125f;
    // The first look only notes the change and starts the wait, so its result is not checked. The
    // second, after the quiet time, writes over the refused line.
    Watch(current);
    g_now += LAST_SESSION_QUIET_MS;
    EXPECT_EQ(LAST_SESSION_WRITTEN, Watch(current)) << strError;
    EXPECT_EQ(LineOf(current) + "\r\n", ReadWholeFile(path));
}

// Each case breaks one step of the write: creating the new file, renaming it over the old one, or
// replacing a file that is marked read-only. The last uses the real attribute and no injected
// error.
TEST_F(LastSessionTest, AFailedWriteLeavesTheOldFileAndIsReportedOnceUntilAWriteSucceeds)
{
    const struct
    {
        const char* name;
        DWORD dwCreateError;
        DWORD dwMoveError;
        bool bReadOnly;
        const char* reason;
    } cases[] = {
        {"the new file cannot be made", ERROR_ACCESS_DENIED, ERROR_SUCCESS, false, "access was denied"},
        {"the disk is full", ERROR_DISK_FULL, ERROR_SUCCESS, false, "the disk is full"},
        {"the rename is refused", ERROR_SUCCESS, ERROR_SHARING_VIOLATION, false, "open in another program"},
        {"the file is read-only", ERROR_SUCCESS, ERROR_SUCCESS, true, "the file is read-only"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ASSERT_TRUE(WriteWholeFile(path, WOOD_LINE + "\r\n"));
        CLastSession fresh;
        fresh.SwitchOn(path.c_str(), FakeTickCount);
        SceneSettings current;
        char strMessage[LAST_SESSION_MESSAGE_SIZE] = "";
        ASSERT_EQ(LAST_SESSION_RESTORED, fresh.Restore(&current, strMessage, sizeof(strMessage)));
        if (test.bReadOnly)
        {
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
        }
        // Set after Restore, so that the start is a good one and the fault falls on the write
        // alone.
        g_createError = test.dwCreateError;
        g_moveError = test.dwMoveError;

        current.noiseScale *= 2.0f;
        fresh.Watch(current, strError, sizeof(strError));
        g_now += LAST_SESSION_QUIET_MS;
        EXPECT_EQ(LAST_SESSION_WRITE_FAILED, fresh.Watch(current, strError, sizeof(strError)));
        // Copied because later calls are given the same buffer.
        const std::string strSentence = strError;
        EXPECT_EQ(0u, strSentence.find("Could not write " + path + ": ")) << strSentence;
        EXPECT_NE(std::string::npos, strSentence.find(test.reason)) << strSentence;
        EXPECT_EQ(WOOD_LINE + "\r\n", ReadWholeFile(path)) << "the old file as it was";
        // Matters most for the refused rename: there the new file had already been made and has to
        // be removed again.
        EXPECT_EQ(std::vector<std::string>{"session.txt"}, FolderNames(folder.Path())) << "no file beside it";

        // Tried again at the next change and at the end, but not said again.
        current.noiseScale *= 2.0f;
        fresh.Watch(current, strError, sizeof(strError));
        g_now += LAST_SESSION_QUIET_MS;
        // LAST_SESSION_NOT_WRITTEN thus has two meanings: there was nothing to write, or the write
        // failed again after a failure already reported. A caller that shows a sentence only for
        // LAST_SESSION_WRITE_FAILED says it once.
        EXPECT_EQ(LAST_SESSION_NOT_WRITTEN, fresh.Watch(current, strError, sizeof(strError)));
        EXPECT_EQ(LAST_SESSION_NOT_WRITTEN, fresh.Finish(current, strError, sizeof(strError)));
        EXPECT_EQ(WOOD_LINE + "\r\n", ReadWholeFile(path));

        // Once the fault is gone the end writes, and a later fault is news.
        g_createError = g_moveError = ERROR_SUCCESS;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        // The failed Finish before did not close the matter: the settings still count as unsaved,
        // so a further call tries again.
        EXPECT_EQ(LAST_SESSION_WRITTEN, fresh.Finish(current, strError, sizeof(strError))) << strError;
        EXPECT_EQ(LineOf(current) + "\r\n", ReadWholeFile(path));
        g_createError = ERROR_ACCESS_DENIED;
        current.noiseScale *= 2.0f;
        // The successful write in between has cleared the memory of the reported failure. Without
        // that, a second fault later in the same run would stay silent.
        EXPECT_EQ(LAST_SESSION_WRITE_FAILED, fresh.Finish(current, strError, sizeof(strError)));
        g_createError = ERROR_SUCCESS;
    }
}

// --- The scene with its last session ---

class SceneLastSessionTest : public SceneWindowOnFakeDeviceTest
{
protected:
    // Does not switch the session on. Each test first writes the file it wants and then calls
    // Start.
    void SetUp() override
    {
        SceneWindowOnFakeDeviceTest::SetUp();
        ASSERT_FALSE(folder.Path().empty());
        g_now = 70000;
        path = folder.Path("session.txt");
    }

    void TearDown() override
    {
        // Ended while hWnd is still as the test left it, before the base class takes its things
        // down. Without an armed timer the call merely returns FALSE.
        KillTimer(hWnd, LAST_SESSION_TIMER);
        SceneWindowOnFakeDeviceTest::TearDown();
    }

    // The program's start with the file as it is.
    void Start()
    {
        // Must come before BringUp, which takes the settings, the view and the message from the
        // session; afterwards the scene would already stand at its start values.
        app.settingsChanges.SwitchOnSession(path.c_str(), FakeTickCount);
        BringUp();
    }

    void Key(UINT vk)
    {
        // Less than the quiet time, so several keys in a row make one burst and no write falls
        // between them.
        g_now += 40;
        SendMessageA(hWnd, WM_KEYDOWN, vk, 1);
        // The bits a real key release carries: a repeat count of 1, the key down before, and now
        // going up.
        SendMessageA(hWnd, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
    }

    bool Checked(UINT uCommand) const
    {
        // The returned state holds other flags as well, so only the check mark's bit is looked at.
        return (GetMenuState(GetMenu(hWnd), uCommand, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }

    // The timer armed? Asked by ending it, which the next change sets again.
    bool TimerWasArmed() { return KillTimer(hWnd, LAST_SESSION_TIMER) != FALSE; }

    CTemporaryFolder folder;
    std::string path;
    CInjectedFileCalls fileCalls;
    ScopedPlatformSeams seams;
};

TEST_F(SceneLastSessionTest, TheFirstRegenerationDrawsTheSessionWithItsMenuMarksAndNoUndoStep)
{
    ASSERT_TRUE(WriteWholeFile(path, "tessaly look=wood seamless=on x=2\r\n"));
    Start();
    EXPECT_EQ("tessaly look=wood scale=1 lacunarity=1.5 x=2 y=0 z=0 octaves=12345678 seamless=on",
              LineOf(app.settings));
    EXPECT_TRUE(Checked(IDM_TEXTURE_WOOD));
    EXPECT_FALSE(Checked(IDM_TEXTURE_STONE));
    EXPECT_TRUE(Checked(IDM_SEAMLESS));
    EXPECT_FALSE(app.settingsChanges.History().CanUndo()) << "the session is where the history starts";
    EXPECT_STREQ("", app.sceneReadout.Message());

    // The first picture is still to be drawn at this point, so the settings recorded by the
    // regeneration below show that it was drawn from the session and not from the start values.
    ASSERT_TRUE(app.regenerateTexture);
    ASSERT_EQ(S_OK, app.AdvanceScene());
    EXPECT_TRUE(SameSceneSettings(app.settings, app.sceneReadout.regeneratedSettings));
    EXPECT_TRUE(seams.messageBoxes.empty());
}

TEST_F(SceneLastSessionTest, ABadFileStartsAtTheStartValuesWithOneLineAndNoBox)
{
    ASSERT_TRUE(WriteWholeFile(path, "tessaly look=granite\r\n"));
    Start();
    EXPECT_EQ(START_LINE, LineOf(app.settings));
    EXPECT_TRUE(Checked(IDM_TEXTURE_STONE));
    EXPECT_FALSE(Checked(IDM_SEAMLESS));
    EXPECT_EQ("The last session was refused (unknown look 'granite')" + START_NOTE,
              std::string(app.sceneReadout.Message()));
    // The next key is something new: the word goes.
    Key('W');
    EXPECT_STREQ("", app.sceneReadout.Message());
    // W has cleared the message without changing a setting, so the end finds the start values
    // still in place and leaves the refused line.
    app.settingsChanges.EndSession();
    EXPECT_EQ("tessaly look=granite\r\n", ReadWholeFile(path))
        << "kept while the settings are the start values";
    EXPECT_TRUE(seams.messageBoxes.empty());
}

TEST_F(SceneLastSessionTest, AtAFirstStartThePresetsWordAndTheSessionsBothShow)
{
    const std::string strPresets = folder.Path("presets.txt");
    ASSERT_TRUE(WriteWholeFile(strPresets, "no name here\r\n"));
    // Before Start, because the presets file is read while the scene comes up. Its single line has
    // no ':' and so yields a message of its own.
    app.presetCommands.SetFilePath(strPresets.c_str());
    Start();
    // Both messages share one line, the presets' first, joined by a full stop. Neither may
    // overwrite the other.
    EXPECT_EQ("presets.txt line 1 skipped: there is no ':' after a name. No last session" + START_NOTE,
              std::string(app.sceneReadout.Message()));
    EXPECT_TRUE(seams.messageBoxes.empty());
}

TEST_F(SceneLastSessionTest, KeysAreWrittenAtTheTimerOnceTheyHaveRestedASecondAndEscWritesAtOnce)
{
    Start();
    EXPECT_EQ("No last session" + START_NOTE, std::string(app.sceneReadout.Message()));
    EXPECT_FALSE(TimerWasArmed()) << "no change waits";
    Key('D');
    Key('D');
    Key('D');
    // Asking has ended the timer, so none will come by itself from here on; the test sends the
    // WM_TIMER message itself further down.
    EXPECT_TRUE(TimerWasArmed());
    EXPECT_FALSE(FileExists(path));

    // The timer comes; the settings have stayed for the quiet second.
    g_now += LAST_SESSION_QUIET_MS;
    // SendMessage returns after the window has handled the message, so the file can be read at
    // once. Only the fake clock has moved, and no real second is waited for.
    SendMessageA(hWnd, WM_TIMER, LAST_SESSION_TIMER, 0);
    EXPECT_EQ(LineOf(app.settings) + "\r\n", ReadWholeFile(path));
    // Three presses of D at 0.03125 each from the start scale: 1 + 3 * 0.03125 = 1.09375.
    EXPECT_NE(std::string::npos, ReadWholeFile(path).find("scale=1.09375"));
    EXPECT_FALSE(TimerWasArmed()) << "nothing waits after the write";
    EXPECT_EQ(1, g_moves);

    // Keys that change nothing of the picture arm nothing.
    Key('W');
    Key('S');
    EXPECT_FALSE(TimerWasArmed());

    // Seamless, then the end at once (Esc).
    Key('T');
    // No quiet time has passed since T, so this write is due to the end of the session and not to
    // the timer.
    app.settingsChanges.EndSession();
    EXPECT_EQ(LineOf(app.settings) + "\r\n", ReadWholeFile(path));
    EXPECT_NE(std::string::npos, ReadWholeFile(path).find("seamless=on"));
    EXPECT_EQ(2, g_moves);
}

TEST_F(SceneLastSessionTest, TheFlatViewIsWrittenAtTheEndAndTheNextStartIsFlat)
{
    ASSERT_TRUE(WriteWholeFile(path, START_LINE + " view=flat\r\n"));
    Start();
    EXPECT_FALSE(app.reliefMode) << "started in the session's view";
    EXPECT_STREQ("", app.sceneReadout.Message());
    Key('R');
    EXPECT_TRUE(app.reliefMode);
    EXPECT_TRUE(TimerWasArmed()) << "a change of the view waits for its write";
    Key('F');
    // The view went to the relief and back, so the line is the one the file began with. The
    // session can be ended more than once, and the next steps use that.
    app.settingsChanges.EndSession();
    EXPECT_EQ(START_LINE + " view=flat\r\n", ReadWholeFile(path));
    Key('R');
    app.settingsChanges.EndSession();
    EXPECT_EQ(START_LINE + "\r\n", ReadWholeFile(path));
}

// The export preview comes back too, over the relief, and leaving it is
// kept as well.
TEST_F(SceneLastSessionTest, TheExportPreviewIsKeptAndTheNextStartShowsIt)
{
    ASSERT_TRUE(WriteWholeFile(path, START_LINE + " view=preview\r\n"));
    Start();
    EXPECT_TRUE(app.exportPreview.IsOn()) << "started in the session's view";
    // The preview lies over a view of its own. The file names only the preview, so after a start
    // the view beneath it is the relief.
    EXPECT_TRUE(app.reliefMode);
    Key('X');
    EXPECT_FALSE(app.exportPreview.IsOn());
    app.settingsChanges.EndSession();
    EXPECT_EQ(START_LINE + "\r\n", ReadWholeFile(path));
    Key('F');
    Key('X');
    app.settingsChanges.EndSession();
    // The flat view under the preview is not in the file; one field holds one view, and the
    // preview takes precedence. Leaving the preview below brings the flat view back, and that is
    // then what is written.
    EXPECT_EQ(START_LINE + " view=preview\r\n", ReadWholeFile(path));
    Key('X');
    app.settingsChanges.EndSession();
    EXPECT_EQ(START_LINE + " view=flat\r\n", ReadWholeFile(path));
}

TEST_F(SceneLastSessionTest, AFailedWriteIsSaidOnTheMessageLineNeverInABox)
{
    ASSERT_TRUE(WriteWholeFile(path, WOOD_LINE + "\r\n"));
    Start();
    // Set after Start, so that the program begins with a well-read session and an empty message
    // line.
    g_createError = ERROR_ACCESS_DENIED;
    Key('C');
    g_now += LAST_SESSION_QUIET_MS;
    SendMessageA(hWnd, WM_TIMER, LAST_SESSION_TIMER, 0);
    EXPECT_EQ(0u, std::string(app.sceneReadout.Message()).find("Could not write " + path));
    EXPECT_TRUE(seams.messageBoxes.empty());
    // The fault is still there, so the end tries once more and fails again. The old line must
    // survive this too, and still no box may appear.
    app.settingsChanges.EndSession();
    EXPECT_EQ(WOOD_LINE + "\r\n", ReadWholeFile(path));
    EXPECT_TRUE(seams.messageBoxes.empty());
}

using SceneWithoutSessionTest = SceneOnFakeDeviceTest;

TEST_F(SceneWithoutSessionTest, AProgramNeverSwitchedOnLeavesTheUsersFolderAlone)
{
    // Where the user's files would go, were the session on.
    CTemporaryFolder applicationData;
    char strBefore[MAX_PATH] = "";
    const DWORD dwBefore = GetEnvironmentVariableA("APPDATA", strBefore, sizeof(strBefore));
    // Set before BringUp, so that any path built from APPDATA during the run would lead into the
    // empty folder, where a stray file is noticed.
    SetEnvironmentVariableA("APPDATA", applicationData.Path().c_str());

    BringUp();
    EXPECT_FALSE(app.settingsChanges.SessionIsOn());
    EXPECT_STREQ("", app.sceneReadout.Message());
    // Changes the scale, so there is something that a session switched on would write. Without it
    // the empty folder would prove little.
    app.ApplySceneKey('D');
    app.settingsChanges.EndSession();
    app.FinishApp();
    EXPECT_TRUE(FolderNames(applicationData.Path()).empty());

    // The variable belongs to the whole test process, so later tests must find it as it was. A
    // length of 0 means it was not set, and NULL removes it again.
    SetEnvironmentVariableA("APPDATA", dwBefore > 0 && dwBefore < sizeof(strBefore) ? strBefore : NULL);
}

} // namespace
