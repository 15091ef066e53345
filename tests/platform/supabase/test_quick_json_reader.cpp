#include "platform/supabase/json_bytes.h"
#include "platform/supabase/quick_json_reader.h"

#include <QRandomGenerator>
#include <QTest>

#include <optional>
#include <string>

namespace {

std::optional<Json> quickly(const QByteArray& text)
{
    return readJsonQuickly(text.constData(), text.constData() + text.size());
}

// The elements a list reading hands over, and what it answers.
struct ListReading {
    std::optional<std::size_t> count;
    Json elements = Json::array();
};
ListReading listQuickly(const QByteArray& text)
{
    ListReading reading;
    reading.count = readJsonListQuickly(text.constData(), text.constData() + text.size(),
                                        [&reading](const Json& element) { reading.elements.push_back(element); });
    return reading;
}

std::optional<Json> generally(const QByteArray& text)
{
    try {
        return Json::parse(text.constData(), text.constData() + text.size());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

// Equal values of equal kinds all the way down: an unsigned 1 is not a signed 1 here, and members
// must stand in the same order.
bool sameTree(const Json& a, const Json& b)
{
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
            if (x.key() != y.key() || !sameTree(x.value(), y.value()))
                return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!sameTree(a[i], b[i]))
                return false;
        }
        return true;
    }
    if (a.is_number_float())
        return a.get<double>() == b.get<double>() ||
               (a.get<double>() != a.get<double>() && b.get<double>() != b.get<double>());
    return a == b;
}

// JSON written with single quotes for double ones, to keep the rows readable.
QByteArray json(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace

class TestQuickJsonReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsWhatTheGeneralParserReads_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("a list of rows") << json(
            "[{'id':'b997d80a-74dd','amount_minor_units':1000100,'status':'paid','charge_id':null,"
            "'due_date':'2024-12-01','created_at':'2026-12-16T04:15:43.450439+00:00'}, \n "
            "{'id':'x','amount_minor_units':-5,'waived':false,'paid':true,'tags':[]}]");
        QTest::newRow("empty containers, blanks everywhere") << json(" \t\r\n{ 'a' : [ ] , 'b' : { } }\n");
        QTest::newRow("scalars alone") << json("[true,false,null,'',0]");
        QTest::newRow("a bare string") << json("'text'");
        QTest::newRow("escapes") << json("['\\\" \\\\ \\/ \\b \\f \\n \\r \\t']");
        QTest::newRow("unicode escapes") << json("['\\u00e9\\u0930\\u20B9', '\\u0000', '\\ud83d\\ude00']");
        QTest::newRow("raw UTF-8 of two, three and four bytes") << QByteArray("[\"é ₹ राम 😀 \x7f\"]");
        QTest::newRow("edges of UTF-8") << QByteArray("[\"\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 "
                                                      "\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF\"]");
        QTest::newRow("whole numbers") << QByteArray("[0,-0,7,-7,9223372036854775807,-9223372036854775808,"
                                                     "18446744073709551615]");
        QTest::newRow("whole numbers too large for 64 bits")
            << QByteArray("[18446744073709551616,-9223372036854775809,123456789012345678901234567890]");
        QTest::newRow("fractions and exponents")
            << QByteArray("[0.1,-2.5,1e3,1E-2,6.02e+23,0.30000000000000004,4.9e-324,1.7976931348623157e308]");
        QTest::newRow("a repeated key keeps its place, the last value wins") << json("{'a':1,'b':2,'a':{'c':3}}");
        QTest::newRow("deep but within bounds") << nested(500);
    }
    void readsWhatTheGeneralParserReads()
    {
        QFETCH(QByteArray, text);
        const std::optional<Json> quick = quickly(text);
        const std::optional<Json> general = generally(text);
        QVERIFY(general);
        QVERIFY(quick);
        QVERIFY2(sameTree(*quick, *general), quick->dump().c_str());
        QCOMPARE(quick->dump(), general->dump());
    }

    void leavesTheRestToTheGeneralParser_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("json"); // whether the general parser takes it
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("blank") << QByteArray(" \n") << false;
        QTest::newRow("a trailing comma") << QByteArray("[1,]") << false;
        QTest::newRow("a missing colon") << json("{'a' 1}") << false;
        QTest::newRow("a key that is not a string") << QByteArray("{a:1}") << false;
        QTest::newRow("text after the value") << QByteArray("[1] x") << false;
        QTest::newRow("two values") << QByteArray("1 2") << false;
        QTest::newRow("unclosed list") << QByteArray("[1,2") << false;
        QTest::newRow("unclosed string") << QByteArray("[\"abc") << false;
        QTest::newRow("a leading zero") << QByteArray("01") << false;
        QTest::newRow("a point without digits") << QByteArray("1.") << false;
        QTest::newRow("a fraction without its whole part") << QByteArray(".5") << false;
        QTest::newRow("a minus alone") << QByteArray("-") << false;
        QTest::newRow("an exponent without digits") << QByteArray("1e+") << false;
        QTest::newRow("a plus sign") << QByteArray("+1") << false;
        QTest::newRow("a number too large") << QByteArray("1e400") << false;
        QTest::newRow("a misspelt word") << QByteArray("[tru]") << false;
        QTest::newRow("an unknown escape") << json("['\\x41']") << false;
        QTest::newRow("a short unicode escape") << json("['\\u00e']") << false;
        QTest::newRow("a raw line break in a string") << QByteArray("[\"a\nb\"]") << false;
        QTest::newRow("a lone high surrogate") << json("['\\ud800']") << false;
        QTest::newRow("a high surrogate before a letter") << json("['\\ud800\\u0041']") << false;
        QTest::newRow("a lone low surrogate") << json("['\\udc00']") << false;
        QTest::newRow("an overlong encoding") << QByteArray("[\"\xC0\xAF\"]") << false;
        QTest::newRow("a surrogate written in UTF-8") << QByteArray("[\"\xED\xA0\x80\"]") << false;
        QTest::newRow("beyond U+10FFFF") << QByteArray("[\"\xF4\x90\x80\x80\"]") << false;
        QTest::newRow("a cut-off sequence") << QByteArray("[\"\xE2\x82\"]") << false;
        QTest::newRow("a stray continuation byte") << QByteArray("[\"\x80\"]") << false;
        QTest::newRow("a byte-order mark") << QByteArray("\xEF\xBB\xBF[1]") << true;
        QTest::newRow("a number too small to tell from zero") << QByteArray("[1e-400]") << true;
        QTest::newRow("nesting deeper than the quick reader goes") << nested(2000) << true;
    }
    void leavesTheRestToTheGeneralParser()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, json);
        QVERIFY(!quickly(text));
        const std::optional<Json> general = generally(text);
        QCOMPARE(bool(general), json);
        // The answer's reader ends with the general parser's word either way.
        if (json) {
            QCOMPARE(parseJsonBytes(text).dump(), general->dump());
        } else if (!text.trimmed().isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, parseJsonBytes(text));
        }
    }

    void readsAListElementByElement_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QByteArray>("handedOver"); // the elements handed over, as a list
        QTest::newRow("rows") << json(" [ {'id':'a','n':1} ,\n {'id':'b','n':-2} ] ") << true
                              << json("[{'id':'a','n':1},{'id':'b','n':-2}]");
        QTest::newRow("empty list") << QByteArray("[]") << true << QByteArray("[]");
        QTest::newRow("nested lists") << QByteArray("[[1,[2]],[]]") << true << QByteArray("[[1,[2]],[]]");
        QTest::newRow("an object") << json("{'id':'a'}") << false << QByteArray("[]");
        QTest::newRow("null") << QByteArray("null") << false << QByteArray("[]");
        QTest::newRow("empty text") << QByteArray("") << false << QByteArray("[]");
        QTest::newRow("cut off after two elements") << QByteArray("[1,2") << false << QByteArray("[1,2]");
        QTest::newRow("malformed third element") << QByteArray("[1,2,tru]") << false << QByteArray("[1,2]");
        QTest::newRow("text after the list") << QByteArray("[1] x") << false << QByteArray("[1]");
        QTest::newRow("trailing comma") << QByteArray("[1,]") << false << QByteArray("[1]");
    }
    void readsAListElementByElement()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, taken);
        QFETCH(QByteArray, handedOver);
        const ListReading reading = listQuickly(text);
        QCOMPARE(bool(reading.count), taken);
        QVERIFY2(sameTree(reading.elements, Json::parse(handedOver.toStdString())), reading.elements.dump().c_str());
        if (taken)
            QCOMPARE(*reading.count, reading.elements.size());
    }

    // Each element is read over the one before it: whatever the one before held, the element
    // handed over is the one the text holds.
    void readsEachElementOverTheOneBefore_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("the same members") << json("[{'id':'a-long-identifier-of-a-row','n':1},{'id':'b','n':2}]");
        QTest::newRow("members in another order") << json("[{'a':1,'b':2,'c':3},{'b':2,'a':1,'c':3},{'c':0}]");
        QTest::newRow("fewer members, then more") << json("[{'a':1,'b':2,'c':3},{'a':1},{'a':1,'b':2,'c':3,'d':4},{}]");
        QTest::newRow("another key at the same place") << json("[{'a':1,'b':2},{'a':1,'x':2},{'a':1,'b':2}]");
        QTest::newRow("a repeated key after the same members")
            << json("[{'a':1,'b':2},{'a':1,'b':2,'a':3},{'a':1,'b':2}]");
        QTest::newRow("another kind of value at a member")
            << json("[{'v':'text'},{'v':7},{'v':{'x':[1,2]}},{'v':[{'y':null}]},{'v':null},{'v':'long text again'}]");
        QTest::newRow("nested members that change")
            << json("[{'t':[{'s':'active','id':'1'},{'s':'ended'}]},{'t':[{'id':'2'}]},{'t':[]},"
                    "{'t':[{'s':'active','id':'3'},{'s':'ended','id':'4'},{'s':'x'}]}]");
        QTest::newRow("a long string, then a short one, then escapes")
            << json("[{'s':'a string longer than the small-string buffer'},{'s':'ab'},{'s':'\\n\\u00e9'}]");
        QTest::newRow("elements that are not objects") << json("[{'a':1},[1,2,3],[1],'x',{'a':2},null]");
    }
    void readsEachElementOverTheOneBefore()
    {
        QFETCH(QByteArray, text);
        const ListReading reading = listQuickly(text);
        const std::optional<Json> general = generally(text);
        QVERIFY(general);
        QVERIFY(reading.count);
        QCOMPARE(*reading.count, general->size());
        for (std::size_t i = 0; i < general->size(); ++i)
            QVERIFY2(sameTree(reading.elements[i], (*general)[i]), reading.elements[i].dump().c_str());
    }

    // Strings are scanned several bytes at a time: a byte that ends a run of plain ASCII is seen
    // wherever it stands in the run, at its start and end too, and the reading is the general
    // parser's.
    void seesWhatEndsARunOfPlainTextAtEveryPosition_data()
    {
        QTest::addColumn<QByteArray>("special");
        QTest::newRow("a quote") << QByteArray("\"");
        QTest::newRow("an escape") << QByteArray("\\n");
        QTest::newRow("an escaped quote") << QByteArray("\\\"");
        QTest::newRow("a control character") << QByteArray("\x01");
        QTest::newRow("a raw line break") << QByteArray("\n");
        QTest::newRow("the last plain character") << QByteArray("\x7f");
        QTest::newRow("the first character after the controls") << QByteArray(" ");
        QTest::newRow("two bytes of UTF-8") << QByteArray("\xC3\xA9");
        QTest::newRow("three bytes of UTF-8") << QByteArray("\xE2\x82\xB9");
        QTest::newRow("a stray continuation byte") << QByteArray("\x80");
        QTest::newRow("a byte never in UTF-8") << QByteArray("\xFF");
    }
    void seesWhatEndsARunOfPlainTextAtEveryPosition()
    {
        QFETCH(QByteArray, special);
        for (int length = 0; length <= 19; ++length) {
            for (int at = 0; at <= length; ++at) {
                QByteArray run(length, 'a');
                run.insert(at, special);
                const QByteArray text = "[\"" + run + "\",\"" + run + "\"]";
                const std::optional<Json> quick = quickly(text);
                const std::optional<Json> general = generally(text);
                QVERIFY2(bool(quick) == bool(general), text.constData());
                if (quick)
                    QVERIFY2(sameTree(*quick, *general), text.constData());
            }
        }
    }

    // Texts made by cutting and changing valid ones: whatever the quick reader takes, the general
    // parser takes too and reads the same; a list it reads element by element is that list.
    void agreesWithTheGeneralParserOnMangledText()
    {
        const QByteArray seeds[] = {
            json("[{'id':'a-1','n':12,'f':-0.5e2,'ok':true,'none':null,'list':[1,'\\u00e9',{'x':[]}]}]"),
            "{\"k\\\"ey\":\"v\xC3\xA9\\n\",\"d\":\"\\ud83d\\ude00\",\"big\":18446744073709551615}",
        };
        const QByteArray alphabet = QByteArray("{}[]:,\"\\ -+.eE0123456789tfnulrsa\x01\x7f") +
                                    QByteArray("\xC3\xA9\xE2\x82\xB9\xF0\x9F\x98\x80\xED\xA0\x80\xC0\x80\xFF", 15);
        QRandomGenerator random(20261216);
        int taken = 0;
        for (int round = 0; round < 20000; ++round) {
            QByteArray text = seeds[round % 2];
            const int edits = 1 + random.bounded(3);
            for (int e = 0; e < edits; ++e) {
                const int at = random.bounded(text.size() + 1);
                switch (random.bounded(3)) {
                case 0: // insert
                    text.insert(at, alphabet[random.bounded(alphabet.size())]);
                    break;
                case 1: // delete
                    if (at < text.size())
                        text.remove(at, 1);
                    break;
                default: // replace
                    if (at < text.size())
                        text[at] = alphabet[random.bounded(alphabet.size())];
                    break;
                }
            }
            const ListReading list = listQuickly(text);
            const std::optional<Json> quick = quickly(text);
            QVERIFY2(bool(list.count) == (quick && quick->is_array()), text.constData());
            if (list.count)
                QVERIFY2(sameTree(list.elements, *quick), text.constData());
            if (!quick)
                continue;
            ++taken;
            const std::optional<Json> general = generally(text);
            QVERIFY2(general, text.constData());
            QVERIFY2(sameTree(*quick, *general), text.constData());
        }
        QVERIFY(taken > 100); // the edits leave many texts valid, so the comparison is exercised
    }
};

QTEST_APPLESS_MAIN(TestQuickJsonReader)
#include "test_quick_json_reader.moc"
