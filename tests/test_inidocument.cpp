#include "public/inidocument.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

using namespace q5;

namespace {

IniDocument Doc(const char* text)
{
    return IniDocument::Parse(QByteArray(text));
}

IniDocument Doc(const QByteArray& bytes)
{
    return IniDocument::Parse(bytes);
}

QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

const QString kDef = QStringLiteral("<def>");

struct ReadCase
{
    const char* what;
    QByteArray file;
    const char* section;
    const char* key;
    QString expected;
    QString def = kDef;
};

} // namespace

TEST(IniDocument, GetStringFollowsTheWindowsReader)
{
    const ReadCase cases[] = {
        {"plain", "[S]\nk=v\n", "S", "k", S("v")},
        {"names ignore case", "[setting]\nKEY=v\n", "SETTING", "key", S("v")},
        {"first key wins", "[S]\nk=1\nk=2\n", "S", "k", S("1")},
        {"first section wins", "[S]\na=1\n[S]\nb=2\n", "S", "b", kDef},
        {"first section wins (found)", "[S]\na=1\n[S]\na=2\n", "S", "a", S("1")},
        {"spaces around key, blanks around value", "[S]\n  k  =  v v \t\n", "S", "k", S("v v")},
        // Only spaces are stripped around names: a tab or vertical tab is
        // part of the name, in the file and in the caller's arguments.
        {"a tab belongs to the key", "[S]\n \t k \t=v\n", "S", "k", kDef},
        {"and is found with it", "[S]\n \t k \t=v\n", "S", " \t k \t ", S("v")},
        {"a vertical tab too", "[S]\nk\v=v\n", "S", "k", kDef},
        {"end-of-file mark is a blank", "[S]\nk=v\x1a\n", "S", "k", S("v")},
        {"one pair of quotes", "[S]\nk=\"  q \"\n", "S", "k", S("  q ")},
        {"only the outer pair", "[S]\nk=\"\"q\"\"\n", "S", "k", S("\"q\"")},
        {"single quotes stay", "[S]\nk='x'\n", "S", "k", S("'x'")},
        {"lone quote", "[S]\nk=\"\n", "S", "k", S("\"")},
        {"open quote", "[S]\nk=\"a\n", "S", "k", S("\"a")},
        {"empty quotes", "[S]\nk=\"\"\n", "S", "k", kDef},
        {"empty value", "[S]\nk=\n", "S", "k", kDef},
        {"missing key", "[S]\nk=v\n", "S", "x", kDef},
        {"missing section", "[S]\nk=v\n", "T", "k", kDef},
        {"empty key name", "[S]\n=v\n", "S", "", kDef},
        {"value keeps '='", "[S]\nk=a=b\n", "S", "k", S("a=b")},
        {"line without '='", "[S]\nk\n", "S", "k", kDef},
        {"before the first section", "k=v\n[S]\n", "S", "k", kDef},
        {"CR line ends", "[S]\rj=1\rk=v\rl=2", "S", "k", S("v")},
        {"CRLF line ends", "[S]\r\nk=v\r\n", "S", "k", S("v")},
        {"no final line end", "[S]\nk=v", "S", "k", S("v")},
        {"text after the header", "[S] junk ]\nk=v\n", "S", "k", S("v")},
        {"indented header", "  [S]\nk=v\n", "S", "k", S("v")},
        {"spaces inside brackets are ignored", "[ S ]\nk=v\n", "S", "k", S("v")},
        {"a tab inside brackets is not", "[ S\t]\nk=v\n", "S", "k", kDef},
        {"and is found with it", "[ S\t]\nk=v\n", "S\t", "k", S("v")},
        {"header without ']' opens a section", "[S\nk=v\n", "S", "k", S("v")},
        {"header without ']' ends the one before", "[S]\na=1\n[T\nk=v\n", "S", "k", kDef},
        {"spaces around the caller's names", "[S]\nk=v\n", " S ", "  k ", S("v")},
        {"not tabs", "[S]\nk=v\n", "\tS", "k\t", kDef},
        {"';' starts a comment", "[S]\n;x=1\n", "S", ";x", kDef},
        {"an indented ';' too", "[S]\n \t;x=1\n", "S", ";x", kDef},
        {"a comment never hides a key", "[S]\n;k=1\nk=2\n", "S", "k", S("2")},
        {"the default loses trailing spaces", "[S]\n", "S", "k", S(" d"), S(" d  ")},
        {"but keeps its trailing tabs", "[S]\n", "S", "k", S(" d \t"), S(" d \t ")},
        {"even for an empty value", "[S]\nk=\n", "S", "k", S("d"), S("d  ")},
        {"NUL ends the value", QByteArray("[S]\nk=ab\0cd\n", 12), "S", "k", S("ab")},
        {"invalid UTF-8", "[S]\nk=a\xff\xc3z\n", "S", "k", QString::fromUtf16(u"a\uFFFD\uFFFDz")},
        {"UTF-8 text", "[S]\nk=Gr\xc3\xbc\xc3\x9f \xe7\x84\xa1\n", "S", "k", QString::fromUtf16(u"Grüß 無")},
        {"UTF-8 BOM", "\xef\xbb\xbf[S]\nk=\xc3\xa9\n", "S", "k", QString::fromUtf16(u"é")},
        {"non-ASCII key names", "[\xc3\x84]\n\xc3\xa4=1\n", "\xc3\xa4", "\xc3\x84", S("1")},
        {"Kelvin sign folds to k", "[S]\n\xe2\x84\xaa=1\n", "S", "k", S("1")},
        {"final sigma folds to sigma", "[\xce\xa3]\n\xcf\x82=1\n", "\xcf\x83", "\xce\xa3", S("1")},
        {"supplementary letters fold", "[\xf0\x90\x90\x80]\nk=1\n", "\xf0\x90\x90\xa8", "K", S("1")},
        {"dotted capital I is not i", "[S]\n\xc4\xb0=1\n", "S", "i", kDef},
        {"empty section name", "[ ]\nk=1\n", "", "k", S("1")},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(Doc(c.file).GetString(S(c.section), S(c.key), c.def), c.expected) << c.what;
}

TEST(IniDocument, GetStringCutsAt4095Characters)
{
    QByteArray file = "[S]\nk=" + QByteArray(5000, 'x') + "\nq=\"" + QByteArray(5000, 'y') + "\"\n";
    IniDocument doc = Doc(file);
    EXPECT_EQ(doc.GetString(S("S"), S("k"), kDef), QString(4095, u'x'));
    EXPECT_EQ(doc.GetString(S("S"), S("q"), kDef), QString(4095, u'y'));
}

TEST(IniDocument, Utf16LittleEndianFiles)
{
    const QString text = QStringLiteral("[Setting]\r\nName=Profil \u00e9\u7121\r\nN=-3\r\n");
    QByteArray bytes("\xff\xfe", 2);
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xff));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    IniDocument doc = Doc(bytes);
    EXPECT_EQ(doc.encoding(), IniEncoding::Utf16LE);
    EXPECT_EQ(doc.GetString(S("setting"), S("name"), kDef), QStringLiteral("Profil \u00e9\u7121"));
    EXPECT_EQ(doc.GetInt(S("Setting"), S("N"), 0), -3);

    ASSERT_TRUE(doc.WriteString(S("Setting"), S("New"), QStringLiteral("\u00fc")));
    const QByteArray out = doc.Serialize();
    ASSERT_TRUE(out.startsWith(bytes)) << "the old text is kept as it was";
    const QString added = QStringLiteral("New=\u00fc\r\n");
    QByteArray tail;
    for (QChar c : added) {
        tail.append(static_cast<char>(c.unicode() & 0xff));
        tail.append(static_cast<char>(c.unicode() >> 8));
    }
    EXPECT_EQ(out.mid(bytes.size()), tail) << "new lines are UTF-16 with the file's line ends";
}

TEST(IniDocument, GetIntReadsALeadingSignedDecimal)
{
    const struct
    {
        const char* value;
        int expected;
    } cases[] = {
        {"12", 12},
        {"-12", -12},
        {"+7", 7},
        {"0", 0},
        {"007", 7},
        {"12abc", 12},
        {"1 2", 1},
        {"abc", 0},
        {"-", 0},
        {"- 5", 0},
        {"0x10", 0},
        {"\"15\"", 15},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MIN},
        {"4294967295", -1},
        {"4294967296", 0},
        {"4294967301", 5},
        {"99999999999", 1215752191},
        {"-4294967295", 1},
    };
    for (const auto& c : cases) {
        IniDocument doc = Doc(QByteArray("[S]\nk=") + c.value + "\n");
        EXPECT_EQ(doc.GetInt(S("S"), S("k"), 77), c.expected) << c.value;
    }
    EXPECT_EQ(Doc("[S]\nk=\n").GetInt(S("S"), S("k"), 77), 77) << "empty value";
    EXPECT_EQ(Doc("[S]\n").GetInt(S("S"), S("k"), -1), -1) << "missing key";
}

TEST(IniDocument, GetStructAcceptsOnlyAnExactBlock)
{
    const struct
    {
        const char* value;
        bool ok;
    } cases[] = {
        {"0102FF02", true},      {"0102ff02", true},  {"  0102FF02  ", true},
        {"0102FF03", false},     {"0102FF0", false},  {"0102FF020", false},
        {"0102FF0200", false},   {"0102GF02", false}, {"01 2FF02", false},
        {"\"0102FF02\"", false}, {"", false},
    };
    for (const auto& c : cases) {
        IniDocument doc = Doc(QByteArray("[S]\nk=") + c.value + "\n");
        unsigned char out[3] = {0xEE, 0xEE, 0xEE};
        EXPECT_EQ(doc.GetStruct(S("S"), S("k"), out, 3), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(out[0], 0x01);
            EXPECT_EQ(out[1], 0x02);
            EXPECT_EQ(out[2], 0xFF);
        } else {
            EXPECT_EQ(out[0], 0xEE) << c.value << ": destination untouched";
            EXPECT_EQ(out[2], 0xEE) << c.value;
        }
    }
    unsigned char out[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(Doc("[S]\n").GetStruct(S("S"), S("k"), out, 3));
    EXPECT_EQ(out[1], 0xEE);
}

TEST(IniDocument, StructEncodingRoundTrips)
{
    const unsigned char data[] = {0x01, 0x02, 0xFF};
    EXPECT_EQ(IniDocument::EncodeStruct(data, 3), S("0102FF02"));
    IniDocument doc;
    unsigned char block[160];
    for (int i = 0; i < 160; ++i)
        block[i] = static_cast<unsigned char>(i * 37);
    ASSERT_TRUE(doc.WriteStruct(S("S"), S("b"), block, sizeof block));
    EXPECT_EQ(doc.GetString(S("S"), S("b"), kDef).size(), 322);
    unsigned char back[160] = {};
    ASSERT_TRUE(doc.GetStruct(S("S"), S("b"), back, sizeof back));
    EXPECT_EQ(std::memcmp(block, back, sizeof block), 0);
}

struct WriteCase
{
    const char* what;
    QByteArray before;
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
};

TEST(IniDocument, WritesChangeOnlyTheirLine)
{
    const WriteCase cases[] = {
        {"new file", "", "S", "k", "v", "[S]\nk=v\n"},
        {"replace in place, keep the file's spelling", "; top\n[S]\n  KEY = old \n; c\nz=1\n", "s", "key",
         "new", "; top\n[S]\nKEY=new\n; c\nz=1\n"},
        {"append at the end of the section", "[A]\na=1\n\n[B]\nb=1\n", "A", "n", "2",
         "[A]\na=1\nn=2\n\n[B]\nb=1\n"},
        {"a new key goes before the section's closing comments", "[A]\na=1\n;c\n\n[B]\n", "a", "n", "2",
         "[A]\na=1\nn=2\n;c\n\n[B]\n"},
        {"only comments: right after the header", "[A]\n;c\n[B]\n", "A", "n", "2", "[A]\nn=2\n;c\n[B]\n"},
        {"blanks around the caller's key replace the key", "[S]\nk=old\n", "S", " k", "new", "[S]\nk=new\n"},
        {"spaces around the caller's names are not written", "", " S ", " k ", "v", "[S]\nk=v\n"},
        {"a tab is part of the name", "", "\tS", "k", "v", "[\tS]\nk=v\n"},
        {"header with blanks", "[ A ]\na=1\n", "a", "a", "2", "[ A ]\na=2\n"},
        {"header without ']'", "[A\na=1\n", "A", "a", "2", "[A\na=2\n"},
        {"header without ']' or line end", "[A", "A", "a", "2", "[A\na=2\n"},
        {"a ';' key adds a line after the last key", "[A]\na=1\n;x=1\n", "A", ";x", "2",
         "[A]\na=1\n;x=2\n;x=1\n"},
        {"empty section", "[A]\n[B]\n", "A", "k", "v", "[A]\nk=v\n[B]\n"},
        {"new section at the end", "[A]\na=1\n", "B", "k", "v", "[A]\na=1\n[B]\nk=v\n"},
        {"no final line end", "[A]\na=1", "B", "k", "v", "[A]\na=1\n[B]\nk=v\n"},
        {"no final line end, same section", "[A]\na=1", "A", "k", "v", "[A]\na=1\nk=v\n"},
        {"only text before any section", "junk", "A", "k", "v", "junk\n[A]\nk=v\n"},
        {"CRLF file", "[A]\r\na=1\r\n", "A", "k", "v", "[A]\r\na=1\r\nk=v\r\n"},
        {"CR file", "[A]\ra=1\r", "B", "k", "v", "[A]\ra=1\r[B]\rk=v\r"},
        {"mixed ends keep theirs", "[A]\na=1\r\nb=2\r\n", "A", "a", "9", "[A]\na=9\r\nb=2\r\n"},
        {"line without '=' takes the value", "[A]\nk\nz=1\n", "A", "k", "v", "[A]\nk=v\nz=1\n"},
        {"duplicate section: the first", "[A]\na=1\n[A]\nb=1\n", "A", "b", "2", "[A]\na=1\nb=2\n[A]\nb=1\n"},
        {"empty value", "[A]\na=1\n", "A", "a", "", "[A]\na=\n"},
        {"invalid UTF-8 elsewhere survives", "[A]\nx=\xff\xfe\xc3\n", "A", "a", "\xc3\xa9",
         "[A]\nx=\xff\xfe\xc3\na=\xc3\xa9\n"},
        {"BOM kept", "\xef\xbb\xbf[A]\n", "A", "a", "1", "\xef\xbb\xbf[A]\na=1\n"},
        {"NUL elsewhere survives", QByteArray("[A]\nx=\0\n", 7), "A", "a", "1",
         QByteArray("[A]\nx=\0\na=1\n", 12)},
    };
    for (const WriteCase& c : cases) {
        IniDocument doc = Doc(c.before);
        ASSERT_TRUE(doc.WriteString(S(c.section), S(c.key), S(c.value))) << c.what;
        EXPECT_EQ(doc.Serialize(), c.after) << c.what;
    }
}

TEST(IniDocument, WritesThatWouldBreakTheFileAreRefused)
{
    const struct
    {
        const char* section;
        const char* key;
        QString value;
    } cases[] = {
        {"S", "k", S("a\nb=injected")},
        {"S", "k", S("a\rb")},
        {"S", "k", QString::fromUtf16(u"a\0b", 3)},
        {"S", "k=x", S("v")},
        {"S", "", S("v")},
        {"S", "  ", S("v")},
        {"S", "[T]", S("v")},
        {"S", "k\n[T]", S("v")},
        {"S]x", "k", S("v")},
        {"", "k", S("v")},
        {"S\nT", "k", S("v")},
        {"S\n", "k", S("v")},
        {"S", "k\r", S("v")},
        {" ", "k", S("v")},
    };
    for (const auto& c : cases) {
        IniDocument doc = Doc("[S]\nk=old\n");
        EXPECT_FALSE(doc.WriteString(S(c.section), S(c.key), c.value)) << c.section << "/" << c.key;
        EXPECT_EQ(doc.Serialize(), QByteArray("[S]\nk=old\n"));
    }
}

TEST(IniDocument, WriteIntUsesSignedDecimal)
{
    IniDocument doc;
    doc.WriteInt(S("S"), S("a"), -1);
    doc.WriteInt(S("S"), S("b"), INT_MIN);
    doc.WriteInt(S("S"), S("c"), 255);
    EXPECT_EQ(doc.Serialize(), QByteArray("[S]\na=-1\nb=-2147483648\nc=255\n"));
}

TEST(IniDocument, AnyBytesParseAndSerializeUnchanged)
{
    // Whatever a file holds, reading it and writing it back gives the same
    // bytes, so a write never damages the lines it does not touch.
    QRandomGenerator rng(20261216);
    const char alphabet[] = "[]=\r\n \t\";ab\xc3\xa9\xff\x80\xed\xa0\x00\xef\xbb\xbf\xf0\x9f";
    for (int round = 0; round < 500; ++round) {
        QByteArray bytes;
        const int len = static_cast<int>(rng.bounded(200));
        for (int i = 0; i < len; ++i) {
            bytes.append(rng.bounded(4) == 0 ? static_cast<char>(rng.bounded(256))
                                             : alphabet[rng.bounded(static_cast<int>(sizeof alphabet) - 1)]);
        }
        if (round % 7 == 0)
            bytes.prepend("\xff\xfe", 2);
        if (round % 11 == 0)
            bytes.prepend("\xef\xbb\xbf", 3);
        IniDocument doc = IniDocument::Parse(bytes);
        ASSERT_EQ(doc.Serialize(), bytes) << bytes.toHex().toStdString();
        doc.GetString(S("a"), S("b"), kDef);
        doc.GetInt(S("a"), S("b"), 0);
        doc.WriteString(S("a"), S("b"), S("c"));
        EXPECT_EQ(doc.GetString(S("a"), S("b"), kDef), S("c")) << bytes.toHex().toStdString();
    }
}

TEST(IniDocument, LargeAndDamagedInputDoesNotBreakReads)
{
    QByteArray longLine = "[S]\nbig=" + QByteArray(8 * 1024 * 1024, 'q') + "\nk=v\n";
    IniDocument doc = Doc(longLine);
    EXPECT_EQ(doc.GetString(S("S"), S("k"), kDef), S("v"));
    EXPECT_EQ(doc.GetString(S("S"), S("big"), kDef).size(), 4095);

    QByteArray junk(1024 * 1024, Qt::Uninitialized);
    QRandomGenerator rng(7);
    for (char& c : junk)
        c = static_cast<char>(rng.bounded(256));
    junk.append("\n[S]\nk=v\n");
    IniDocument damaged = Doc(junk);
    EXPECT_EQ(damaged.GetString(S("S"), S("k"), kDef), S("v"));
    EXPECT_EQ(damaged.Serialize(), junk);
}

TEST(IniDocument, EveryKeyStaysFindableAcrossWrites)
{
    // Writes move the sections after them; a file of more sections than the
    // reader keeps track of is searched line by line instead. Both must find
    // every key after any sequence of writes.
    for (const int sections : {4, 4100}) {
        QByteArray file;
        for (int i = 0; i < sections; ++i)
            file += "[S" + QByteArray::number(i) + "]\nk=" + QByteArray::number(i) + "\n;end\n";
        IniDocument doc = Doc(file);
        std::vector<int> written;
        for (int i = sections - 1; i >= 0; i -= std::max(1, sections / 3))
            written.push_back(i);
        written.push_back(0);
        for (const int i : written) {
            const QString s = QStringLiteral("S%1").arg(i);
            ASSERT_TRUE(doc.WriteString(s, S("k"), QString(i % 7, u'x') + QString::number(i)));
            ASSERT_TRUE(doc.WriteInt(s, S("new"), i));
        }
        ASSERT_TRUE(doc.WriteInt(S("Last"), S("k"), -5));
        const IniDocument reread = Doc(doc.Serialize());
        for (const IniDocument* d : {&std::as_const(doc), &reread}) {
            for (int i = 0; i < sections; i += std::max(1, sections / 50)) {
                const QString s = QStringLiteral("S%1").arg(i);
                EXPECT_TRUE(d->GetString(s, S("k"), kDef).endsWith(QString::number(i)))
                    << sections << " " << i;
            }
            for (const int i : written)
                EXPECT_EQ(d->GetInt(QStringLiteral("S%1").arg(i), S("new"), -1), i) << sections;
            EXPECT_EQ(d->GetInt(S("Last"), S("k"), 0), -5) << sections;
        }
    }
}

// Lookups find lines through an index that every write moves and extends; a
// write followed by lookups before and after the changed line must read what
// a fresh parse of the written text reads.
TEST(IniDocument, LookupsAfterWritesReadWhatAFreshParseReads)
{
    const struct
    {
        const char* what;
        QByteArray before;
        std::vector<std::pair<const char*, const char*>> writes; // "section/key", value
        QByteArray after;
        std::vector<std::pair<const char*, const char*>> reads; // "section/key", expected ("" = default)
    } cases[] = {
        {"a new key moves the sections after it",
         "[A]\na=1\n[B]\nb=2\n",
         {{"A/n", "3"}},
         "[A]\na=1\nn=3\n[B]\nb=2\n",
         {{"A/a", "1"}, {"A/n", "3"}, {"B/b", "2"}, {"B/n", ""}}},
        {"longer, then shorter values",
         "[A]\na=1\nz=0\n[B]\nb=2\n",
         {{"A/a", "a long value"}, {"B/b", "x"}, {"A/a", ""}},
         "[A]\na=\nz=0\n[B]\nb=x\n",
         {{"A/a", ""}, {"A/z", "0"}, {"B/b", "x"}}},
        {"a new section, then a key before it",
         "[A]\na=1\n",
         {{"B/k", "v"}, {"A/n", "2"}, {"B/j", "w"}},
         "[A]\na=1\nn=2\n[B]\nk=v\nj=w\n",
         {{"A/a", "1"}, {"A/n", "2"}, {"B/k", "v"}, {"B/j", "w"}, {"A/k", ""}}},
        {"the later section of a name stays hidden",
         "[A]\na=1\n[B]\n[a]\nb=2\nc=3\n",
         {{"A/b", "9"}},
         "[A]\na=1\nb=9\n[B]\n[a]\nb=2\nc=3\n",
         {{"a/b", "9"}, {"A/c", ""}, {"B/b", ""}}},
        {"the first of duplicate keys stays first",
         "[A]\nk=1\nK=2\n[B]\n",
         {{"A/j", "0"}, {"A/k", "5"}},
         "[A]\nk=5\nK=2\nj=0\n[B]\n",
         {{"A/k", "5"}, {"A/j", "0"}}},
        {"a ';' key is a comment the next key goes before",
         "[A]\na=1\n[B]\n",
         {{"A/;c", "1"}, {"A/n", "2"}, {"A/;c", "3"}},
         "[A]\na=1\nn=2\n;c=3\n;c=1\n[B]\n",
         {{"A/n", "2"}, {"A/;c", ""}}},
        {"a header without ']' or line end",
         "[A",
         {{"A/a", "1"}, {"A/b", "2"}, {"C/c", "3"}},
         "[A\na=1\nb=2\n[C]\nc=3\n",
         {{"A/a", "1"}, {"A/b", "2"}, {"C/c", "3"}}},
        {"the last line without a line end",
         "[A]\na=1\n[B]\nb=1",
         {{"B/c", "2"}, {"A/z", "3"}},
         "[A]\na=1\nz=3\n[B]\nb=1\nc=2\n",
         {{"A/a", "1"}, {"A/z", "3"}, {"B/b", "1"}, {"B/c", "2"}}},
        {"keys before any section are never read",
         "k=0\n[A]\n",
         {{"A/k", "1"}},
         "k=0\n[A]\nk=1\n",
         {{"A/k", "1"}}},
        {"names in other cases and blanks",
         "[Sec]\r\nKey=1\r\n[Next]\r\nx=1\r\n",
         {{" sec /KEY ", "2"}, {"SEC/other", "3"}},
         "[Sec]\r\nKey=2\r\nother=3\r\n[Next]\r\nx=1\r\n",
         {{"sec/key", "2"}, {"Sec/OTHER", "3"}, {"next/X", "1"}}},
    };
    for (const auto& c : cases) {
        IniDocument doc = Doc(c.before);
        doc.GetString(S("A"), S("a"), kDef); // index what was read before the writes
        for (const auto& [place, value] : c.writes) {
            const QStringList names = S(place).split(u'/');
            ASSERT_TRUE(doc.WriteString(names[0], names[1], S(value))) << c.what << ": " << place;
        }
        EXPECT_EQ(doc.Serialize(), c.after) << c.what;
        const IniDocument reread = Doc(doc.Serialize());
        for (const auto& [place, expected] : c.reads) {
            const QStringList names = S(place).split(u'/');
            const QString want = *expected ? S(expected) : kDef;
            EXPECT_EQ(doc.GetString(names[0], names[1], kDef), want) << c.what << ": " << place;
            EXPECT_EQ(reread.GetString(names[0], names[1], kDef), want)
                << c.what << ": " << place << " reread";
        }
    }
}

TEST(IniDocument, ManyWritesReadWhatAFreshParseReads)
{
    // Enough sections and keys to outgrow the index's first tables, in
    // names that differ only in case, with comments, blank lines and later
    // sections of a name already seen.
    QRandomGenerator rng(1512);
    IniDocument doc = Doc("; top\n[s0]\nk0=x\n\n[S3]\n;c\n[s0]\nk1=hidden\n");
    const auto name = [&](const char* stem, int range) {
        QString n = S(stem) + QString::number(rng.bounded(range));
        return rng.bounded(2) ? n.toUpper() : n;
    };
    for (int round = 0; round < 600; ++round) {
        const QString section = name("s", 12);
        const QString key = rng.bounded(10) == 0 ? S(";c") : name("k", 40);
        ASSERT_TRUE(doc.WriteString(section, key, QString(20 + static_cast<int>(rng.bounded(40)), u'v')));
        if (round % 50 != 49)
            continue;
        const IniDocument reread = Doc(doc.Serialize());
        for (int s = 0; s < 12; ++s) {
            for (int k = 0; k < 40; ++k) {
                const QString sn = QStringLiteral("S%1").arg(s), kn = QStringLiteral("k%1").arg(k);
                ASSERT_EQ(doc.GetString(sn, kn, kDef), reread.GetString(sn, kn, kDef))
                    << round << " " << s << " " << k;
                ASSERT_EQ(doc.HasKey(sn, kn), reread.HasKey(sn, kn)) << round << " " << s << " " << k;
            }
        }
    }
}
