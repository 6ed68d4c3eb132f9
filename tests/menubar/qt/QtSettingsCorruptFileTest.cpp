// The settings file as a user may find it after a crash, a full disk or a careless edit: the
// program still starts with its settings and writes its keys again.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <string>

#include "menubar/core/Preferences.h"
#include "menubar/qt/QtSettings.h"

namespace keelbar {
namespace {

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

TEST_P(CorruptSettingsFile, ReadsTheDefaultsAndTakesNewValues) {
    writeSettingsFile(GetParam().contents);
    {
        // The first object is gone before the second one reads, so the values below have to
        // survive it.
        QtSettings settings;
        EXPECT_TRUE(Preferences::showsName(settings));
        EXPECT_FALSE(Preferences::flag(settings, Preferences::didSetUpLoginItemKey));
        EXPECT_FALSE(Preferences::flag(settings, Preferences::welcomedKey));
        // Both new values are the opposite of the defaults just read; a write lost to the damaged
        // file would therefore show. The third key is left alone and must still read as its
        // default.
        settings.setBoolean(Preferences::welcomedKey, true);
        settings.setBoolean(Preferences::showsNameKey, false);
    }
    QtSettings reread;
    EXPECT_TRUE(Preferences::flag(reread, Preferences::welcomedKey));
    EXPECT_FALSE(Preferences::showsName(reread));
    EXPECT_FALSE(Preferences::flag(reread, Preferences::didSetUpLoginItemKey));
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
    // A QByteArray rather than the bare pointer, so that + joins the texts below.
    const QByteArray value = GetParam().value;
    writeSettingsFile("[General]\nshowsName=" + value + "\ndidSetUpLoginItem=" + value +
                      "\nwelcomed=" + value + "\n");
    QtSettings settings;
    // The name display defaults to on and the two flags to off, so each text is checked against
    // both: "0" must not switch the first off, nor "1" the others on.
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
