// Text replacement and the SQL section switch.
#include "datamodule/SecaoSQL.h"

#include <gtest/gtest.h>

using velka::HabilitaSecaoSQL;
using velka::SubstituiTexto;

namespace {

struct ReplaceCase {
    const char* text;
    const char* searched;
    const char* replacement;
    const char* expected;
};

class SubstituiTextoTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(SubstituiTextoTest, ReplacesLeftToRightWithoutOverlap)
{
    const auto& c = GetParam();
    EXPECT_EQ(SubstituiTexto(QString::fromUtf8(c.text), QString::fromUtf8(c.searched), QString::fromUtf8(c.replacement)),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, SubstituiTextoTest,
                         ::testing::Values(
                             // occurrences do not overlap and are found from the left
                             ReplaceCase{"aaa", "aa", "b", "ba"},
                             ReplaceCase{"aaaa", "aa", "b", "bb"},
                             // replaced text is never searched again
                             ReplaceCase{"ab", "a", "aa", "aab"},
                             ReplaceCase{"::", ":", "::", "::::"},
                             // case counts
                             ReplaceCase{"Abc abc", "abc", "x", "Abc x"},
                             // empty searched text is never found
                             ReplaceCase{"abc", "", "x", "abc"},
                             ReplaceCase{"", "a", "b", ""},
                             ReplaceCase{"abc", "abc", "", ""},
                             ReplaceCase{"ação e ação", "ção", "cao", "acao e acao"}));

const QString kNumeric = QStringLiteral("ORDER BY /*ORDEM_NUMERICA(I)*/ TMP2.CODIGO_FORNECEDOR,/*ORDEM_NUMERICA(F)*/\n"
                                        "/*ORDEM_ALFABETICA(I)*/ TMP2.RAZAO_SOCIAL, /*ORDEM_ALFABETICA(F)*/\n"
                                        "TMP2.DATA");

TEST(HabilitaSecaoSQL, DisablingTurnsTheSectionIntoOneComment)
{
    const QString disabled = HabilitaSecaoSQL(kNumeric, {QStringLiteral("ORDEM_NUMERICA")}, false);
    EXPECT_EQ(disabled, QStringLiteral("ORDER BY /*ORDEM_NUMERICA(R) TMP2.CODIGO_FORNECEDOR,ORDEM_NUMERICA(R)*/\n"
                                       "/*ORDEM_ALFABETICA(I)*/ TMP2.RAZAO_SOCIAL, /*ORDEM_ALFABETICA(F)*/\n"
                                       "TMP2.DATA"));
    // Enabling an enabled section, or disabling a disabled one, changes nothing.
    EXPECT_EQ(HabilitaSecaoSQL(disabled, {QStringLiteral("ORDEM_NUMERICA")}, false), disabled);
    EXPECT_EQ(HabilitaSecaoSQL(kNumeric, {QStringLiteral("ORDEM_ALFABETICA")}, true), kNumeric);
}

struct RoundTripCase {
    const char* label;
    const char* sql;
    QStringList names;
    const char* disabled; // the text after disabling the names
};

class HabilitaSecaoSQLRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(HabilitaSecaoSQLRoundTrip, EnablingAfterDisablingRestoresTheText)
{
    const auto& c = GetParam();
    const QString sql = QString::fromUtf8(c.sql);
    const QString disabled = HabilitaSecaoSQL(sql, c.names, false);
    EXPECT_EQ(disabled, QString::fromUtf8(c.disabled));
    EXPECT_EQ(HabilitaSecaoSQL(disabled, c.names, true), sql);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HabilitaSecaoSQLRoundTrip,
    ::testing::Values(
        RoundTripCase{"ParameterInside", "WHERE 1=1 /*F(I)*/ AND X = :CODIGO_EMPRESA /*F(F)*/",
                      {QStringLiteral("F")}, "WHERE 1=1 /*F(R) AND X = ::CODIGO_EMPRESA F(R)*/"},
        RoundTripCase{"DoubledColonInside", "/*S(I)*/ 'a::b' /*S(F)*/", {QStringLiteral("S")}, "/*S(R) 'a::::b' S(R)*/"},
        RoundTripCase{"TwoSectionsOfOneName", "/*S(I)*/ :A /*S(F)*/ x /*S(I)*/ :B /*S(F)*/",
                      {QStringLiteral("S")}, "/*S(R) ::A S(R)*/ x /*S(R) ::B S(R)*/"},
        RoundTripCase{"TwoNamesInOneCall", "/*A(I)*/ 1 /*A(F)*/ /*B(I)*/ 2 /*B(F)*/",
                      {QStringLiteral("A"), QStringLiteral("B")}, "/*A(R) 1 A(R)*/ /*B(R) 2 B(R)*/"},
        RoundTripCase{"ColonsOutsideStayAlone", "a := :P /*S(I)*/ :Q /*S(F)*/ :R", {QStringLiteral("S")},
                      "a := :P /*S(R) ::Q S(R)*/ :R"},
        RoundTripCase{"EmptyNameList", "/*S(I)*/ :Q /*S(F)*/", {}, "/*S(I)*/ :Q /*S(F)*/"},
        RoundTripCase{"SectionSpanningLines", "ORDER BY\n/*S(I)*/\n A,\n B,\n/*S(F)*/\n C", {QStringLiteral("S")},
                      "ORDER BY\n/*S(R)\n A,\n B,\nS(R)*/\n C"}),
    [](const auto& p) { return std::string(p.param.label); });

// Texts that break the markers' rules must still come back, whatever they hold,
// with the code around the markers (the lower-case letters here) kept in order:
// the switch touches markers and colons only.
TEST(HabilitaSecaoSQL, MalformedTextsEnd)
{
    auto code = [](const QString& s) {
        QString letters;
        for (QChar c : s) {
            if (c.isLower())
                letters += c;
        }
        return letters;
    };
    const QStringList names{QStringLiteral("S")};
    const char* texts[] = {
        "/*S(F)*/ x /*S(I)*/",                 // end marker before begin marker
        "/*S(I)*/ x",                          // begin marker only
        "x /*S(F)*/",                          // end marker only
        "/*S(I)*/ /*S(I)*/ x /*S(F)*/",        // two begins, one end
        "/*S(I)*/ a /*S(F)*/ /*S(F)*/",        // one begin, two ends
        "/*S(R)*/",                            // the two disabled markers overlap
        "/*S(R) /*S(R) S(R)*/",                // nested disabled begins
        "/*XS(R) a XS(R)*/ /*S(R) b S(R)*/",   // a name that is the tail of another
        "/*S(I)*//*S(F)*//*S(I)*//*S(F)*/:::", // adjacent sections and odd colons
    };
    for (const char* text : texts) {
        for (bool enable : {true, false}) {
            // Switching back and forth still ends.
            const QString source = QString::fromUtf8(text);
            const QString once = HabilitaSecaoSQL(source, names, enable);
            const QString back = HabilitaSecaoSQL(once, names, !enable);
            EXPECT_EQ(code(once), code(source)) << text << (enable ? " enabled" : " disabled");
            EXPECT_EQ(code(back), code(source)) << text << (enable ? " enabled, then disabled" : " disabled, then enabled");
        }
    }
}

// A name whose disabled markers the replacements would recreate must not loop.
TEST(HabilitaSecaoSQL, NamesMadeOfMarkerTextEnd)
{
    const QStringList names{QStringLiteral("(I)*/"), QStringLiteral(":"), QStringLiteral("")};
    const QString text = QStringLiteral("/*(I)*/(I)*/ :: /*(I)*/(F)*/ /*:(I)*/ : /*:(F)*/ /*(I)*/ /*(F)*/");
    for (bool enable : {true, false})
        HabilitaSecaoSQL(HabilitaSecaoSQL(text, names, enable), names, !enable);

    // Doubling the colons of a section turns the markers of "a:b" inside it into
    // markers of "a::b": the switch meets new sections as it goes and still ends.
    const QString nested = QStringLiteral("/*a::b(I)*/ /*a:b(I)*/ x /*a:b(F)*/ /*a::b(F)*/");
    const QString disabled = HabilitaSecaoSQL(nested, {QStringLiteral("a::b")}, false);
    EXPECT_FALSE(disabled.contains(QStringLiteral("(I)*/")));
}

} // namespace
