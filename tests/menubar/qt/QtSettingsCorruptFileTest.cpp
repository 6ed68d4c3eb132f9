// The settings file as a user may find it after a crash, a full disk or a careless edit: the
// program still starts with its settings and writes its keys again, and what it could not read
// is kept aside, whole, and told.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>
#include <string>
#include <vector>

#include "menubar/core/Preferences.h"
#include "menubar/qt/QtSettings.h"

namespace keelbar {
namespace {

const Untranslated english;

// Asks QSettings for the path instead of building it, so the tests damage the same file that a
// QSettings of these names reads.
QString settingsFile() {
    return QSettings("Keelbar", "Keelbar").fileName();
}

// The prefix check comes before the truncating open: a path that does not begin with
// XDG_CONFIG_HOME's value ends the helper with the file there untouched. A failed ASSERT leaves
// only this function, not the test that called it.
void writeSettingsFile(const QByteArray& contents) {
    const QString path = settingsFile();
    ASSERT_TRUE(path.startsWith(qgetenv("XDG_CONFIG_HOME"))) << path.toStdString();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(contents), contents.size());
}

// The name becomes part of the test's name, so it must be letters and digits without spaces. The
// contents are a QByteArray because they may hold zero bytes.
struct CorruptFile {
    const char* name;
    QByteArray contents;
};

class CorruptSettingsFile : public ::testing::TestWithParam<CorruptFile> {};

// Removes what earlier cases moved aside, so that each case finds the first name free.
void removeSetAside() {
    const QFileInfo file(settingsFile());
    QDir folder = file.dir();
    for (const QString& name : folder.entryList({file.fileName() + ".bad*"}, QDir::AllEntries)) {
        QFile::remove(folder.filePath(name));
    }
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_P(CorruptSettingsFile, ReadsTheDefaultsAndTakesNewValues) {
    removeSetAside();
    writeSettingsFile(GetParam().contents);
    std::vector<std::string> told;
    const auto tell = [&told](const std::string& message) { told.push_back(message); };
    {
        QtSettings settings(english, tell);
        EXPECT_TRUE(Preferences::showsName(settings));
        EXPECT_FALSE(Preferences::flag(settings, Preferences::didSetUpLoginItemKey));
        EXPECT_FALSE(Preferences::flag(settings, Preferences::welcomedKey));
        settings.setBoolean(Preferences::welcomedKey, true);
        settings.setBoolean(Preferences::showsNameKey, false);
    }
    QtSettings reread(english, tell);
    EXPECT_TRUE(Preferences::flag(reread, Preferences::welcomedKey));
    EXPECT_FALSE(Preferences::showsName(reread));
    EXPECT_FALSE(Preferences::flag(reread, Preferences::didSetUpLoginItemKey));
    // A file the settings did not keep is told once, and kept whole where the message says.
    ASSERT_LE(told.size(), 1u);
    const QString setAside = settingsFile() + ".bad";
    if (told.empty()) {
        EXPECT_FALSE(QFileInfo::exists(setAside));
    } else {
        EXPECT_NE(told[0].find(setAside.toStdString()), std::string::npos) << told[0];
        EXPECT_EQ(contentsOf(setAside), GetParam().contents);
    }
}

TEST(GarbledSettingsFile, IsMovedAsideWithEveryKeyAndNeverOverAnEarlierOne) {
    removeSetAside();
    const QByteArray garbled(
        "[General]\nshowsName=false\n\x01\x02 garbage\nwelcomed=true\nnotifiesDrops=false\n");
    std::vector<std::string> told;
    const auto tell = [&told](const std::string& message) { told.push_back(message); };
    const QString path = settingsFile();
    for (const QString& setAside : {path + ".bad", path + ".bad.1"}) {
        writeSettingsFile(garbled);
        told.clear();
        QtSettings settings(english, tell);
        // The keys the garbage hid are not taken from it, nor is the file rewritten without them.
        EXPECT_TRUE(Preferences::showsName(settings));
        settings.setBoolean(Preferences::welcomedKey, true);
        ASSERT_EQ(told.size(), 1u) << setAside.toStdString();
        EXPECT_EQ(told[0], "The settings file \u201C" + path.toStdString() +
                               "\u201D could not be read and was moved to \u201C" +
                               setAside.toStdString() +
                               "\u201D. Keelbar uses its default settings.");
        EXPECT_EQ(contentsOf(setAside), garbled);
        EXPECT_EQ(contentsOf(path), "[General]\nwelcomed=true\n");
    }
}

// Another program replaces the file while the settings are in use, as editors and QSettings
// itself do (a new file renamed over the old one): the next read looks at it again.
void replaceSettingsFile(const QByteArray& contents) {
    const QString path = settingsFile();
    QFile file(path + ".new");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(contents), contents.size());
    file.close();
    ASSERT_EQ(
        std::rename((path + ".new").toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
}

TEST(SettingsFileReplacedWhileInUse, IsReadAgainAndMovedAsideWhenGarbled) {
    removeSetAside();
    writeSettingsFile("[General]\nshowsName=false\n");
    std::vector<std::string> told;
    QtSettings settings(english, [&told](const std::string& message) { told.push_back(message); });
    EXPECT_FALSE(Preferences::showsName(settings));
    EXPECT_FALSE(Preferences::showsName(settings));

    replaceSettingsFile("[General]\nshowsName=true\nnotifiesDrops=false\n");
    EXPECT_TRUE(Preferences::showsName(settings));
    EXPECT_FALSE(Preferences::notifiesDrops(settings));

    const QByteArray garbled("[General]\nshowsName=false\n\x01 garbage\n");
    replaceSettingsFile(garbled);
    EXPECT_TRUE(Preferences::showsName(settings));
    EXPECT_TRUE(Preferences::notifiesDrops(settings));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(contentsOf(settingsFile() + ".bad"), garbled);
}

// The length is given because the data begins with a zero byte, where a plain C string would
// already end.
const QByteArray binary("\x00\xff\xfe\x01\x7f\x80[\x00=\x00\n\x1b[2J\xc3\x28\xf0\x9f", 18);

// Where a damaged line still hints at a value, as in the unclosed quotes, it is the opposite of
// the default, so accepting it would fail the test. The huge line holds 1 << 20 = 1,048,576
// characters. The last argument names each case after its entry.
INSTANTIATE_TEST_SUITE_P(
    Files, CorruptSettingsFile,
    ::testing::Values(
        CorruptFile{"Binary", binary},
        CorruptFile{"BinaryAfterAGoodHeading", QByteArray("[General]\n") + binary},
        CorruptFile{"TruncatedValue", "[General]\nshowsName=tr"},
        CorruptFile{"TruncatedKey", "[General]\nwelc"}, CorruptFile{"TruncatedHeading", "[Gene"},
        CorruptFile{"KeysWithoutValues", "[General]\nshowsName\nwelcomed=\ndidSetUpLoginItem\n"},
        CorruptFile{"UnclosedQuote", "[General]\nshowsName=\"false\nwelcomed=\"true\n"},
        CorruptFile{"TruncatedVariant", "[General]\nshowsName=@Variant(\\0\\0\\0\\x1\n"},
        CorruptFile{"TruncatedByteArray", "[General]\nwelcomed=@ByteArray(\n"},
        CorruptFile{"InvalidEscapes", "[General]\nshowsName=\\x\\u\\0\\\nwelcomed=\\\n"},
        CorruptFile{"LineNoise", "=\n==\n[\n]\n[]\n;=;\n#welcomed=true\n%%%\n"},
        CorruptFile{"AHugeLine", "[General]\nshowsName=" + QByteArray(1 << 20, 'x')}),
    [](const ::testing::TestParamInfo<CorruptFile>& file) { return file.param.name; });

struct StoredText {
    const char* name;
    const char* value;
};

class NonBooleanSettings : public ::testing::TestWithParam<StoredText> {};

// Only the texts "true" and "false" are booleans; any other name display reads as on and
// the first-run flags as not yet done.
TEST_P(NonBooleanSettings, ReadAsTheirDefaults) {
    const QByteArray value = GetParam().value;
    writeSettingsFile("[General]\nshowsName=" + value + "\ndidSetUpLoginItem=" + value +
                      "\nwelcomed=" + value + "\n");
    // Well-formed, the file is read where it is.
    QtSettings settings(english, [](const std::string& message) { ADD_FAILURE() << message; });
    EXPECT_TRUE(Preferences::showsName(settings));
    EXPECT_FALSE(Preferences::flag(settings, Preferences::didSetUpLoginItemKey));
    EXPECT_FALSE(Preferences::flag(settings, Preferences::welcomedKey));
}

INSTANTIATE_TEST_SUITE_P(
    Values, NonBooleanSettings,
    ::testing::Values(StoredText{"Word", "banana"}, StoredText{"Two", "2"}, StoredText{"One", "1"},
                      StoredText{"Zero", "0"}, StoredText{"Empty", ""},
                      StoredText{"Uppercase", "TRUE"}, StoredText{"List", "true, false"},
                      StoredText{"Padded", "\"true \""},
                      StoredText{"Number", "@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)"}),
    [](const ::testing::TestParamInfo<StoredText>& text) { return text.param.name; });

}  // namespace
}  // namespace keelbar
