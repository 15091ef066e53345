// The outline of JSON text fed a piece at a time: the parts it hands over, read by the general
// parser and put back together, are the document the general parser reads whole, and a text is
// taken exactly when the general parser takes it, however the text is cut into pieces.

#include "platform/supabase/json_bytes.h"
#include "platform/supabase/json_outline.h"

#include <QTest>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using Kind = JsonOutlineReader::Kind;

std::optional<Json> parsedWhole(const QByteArray& text)
{
    try {
        return Json::parse(text.constBegin(), text.constEnd());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

// Opens every object and list less deep than `openDepth`, reads each part with the general parser
// and puts the document together again; notes a part whose offset does not lead to its text.
class Rebuilder : public JsonOutlineReader::Handler {
public:
    Rebuilder(const QByteArray& document, int openDepth)
        : m_document(document)
        , m_openDepth(openDepth)
    {
    }

    std::optional<Json> result;
    bool offsetsRight = true;
    int parts = 0;

    bool begin(int depth, const std::string*, Kind kind, bool& open) override
    {
        open = depth < m_openDepth;
        if (open)
            m_open.push_back(kind == Kind::object ? Json::object() : Json::array());
        return true;
    }

    bool part(int, const std::string* key, QByteArrayView text, qint64 offset) override
    {
        ++parts;
        offsetsRight = offsetsRight && m_document.mid(qsizetype(offset), text.size()) == text;
        std::optional<Json> value = parsedWhole(text.toByteArray());
        if (!value)
            return false;
        place(key, std::move(*value));
        return true;
    }

    bool end(int, const std::string* key) override
    {
        Json value = std::move(m_open.back());
        m_open.pop_back();
        place(key, std::move(value));
        return true;
    }

private:
    void place(const std::string* key, Json value)
    {
        if (m_open.empty())
            result = std::move(value);
        else if (key)
            m_open.back()[*key] = std::move(value); // a key given twice: its first place, its last value
        else
            m_open.back().push_back(std::move(value));
    }

    QByteArray m_document;
    int m_openDepth;
    std::vector<Json> m_open;
};

struct Reading {
    bool taken = false;
    std::optional<Json> value;
    bool offsetsRight = true;
    int parts = 0;
};

Reading read(const QByteArray& document, int openDepth, qsizetype pieceSize)
{
    Rebuilder rebuilder(document, openDepth);
    JsonOutlineReader reader(rebuilder);
    bool taken = true;
    for (qsizetype at = 0; at < document.size() && taken; at += pieceSize)
        taken = reader.feed(QByteArrayView(document.constData() + at, std::min(pieceSize, document.size() - at)));
    taken = reader.finish() && taken;
    return Reading{taken, rebuilder.result, rebuilder.offsetsRight, rebuilder.parts};
}

} // namespace

class TestJsonOutline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsAsTheGeneralParserDoes_data()
    {
        QTest::addColumn<QByteArray>("document");
        const char* const documents[] = {
            // taken
            "{}",
            "[]",
            " \r\n\t{ } \n",
            "{\"a\":1}",
            "{\"a\": {\"b\": [1, 2, {\"c\": null}]}, \"d\": \"e\"}",
            "[1,2 ,3 , [4] ,{\"x\":[]}]",
            "{\"a\":{},\"b\":[]}",
            "123",
            "-0.5e10",
            "\"text\"",
            "true",
            "null",
            "{\"q\": \"a \\\" quote, ] } [ { and \\\\\", \"next\": 1}",
            "{\"\\u00e9t\\u00e9\": 1, \"ключ\": \"₹\"}",
            "{\"a\": 1, \"b\": 2, \"a\": 3}",
            "\xEF\xBB\xBF{\"marked\": true}",
            "\xEF\xBB\xBF 7",
            "[\"]\", \"[\", \"}\", \"{\", \"\\\\\"]",
            "{\"big\": 18446744073709551615, \"f\": 1.0, \"n\": -9223372036854775808}",
            "{\"deep\": [[[[[[{\"x\": [[[]]]}]]]]]]}",
            // long texts, passed over eight bytes at a time: quotes, escapes and other bytes anywhere
            "[\"abcdefg\", \"abcdefgh\", \"abcdefghi\", \"abcdefghijklmno\", \"abcdefghijklmnop\"]",
            "{\"long\": \"0123456789abcdef\\\"ghij\\\\klmnopq\\u20b9rstuvwx\\\"\", \"after\": [\"]}\"]}",
            "{\"script\": \"Lake View, Flat 2 — आशा राव, கமலா நகர and the rest of a long name\"}",
            // refused
            "{\"a\": \"abcdefghijklmnop\x01qrstuvwxyz\"}",
            "{\"a\": \"abcdefghijklmnopqrstuvwxyz",
            "[\"abcdefghijklmnop\\\"]",
            "",
            " ",
            "{",
            "}",
            "[",
            "]",
            "{\"a\"}",
            "{\"a\":}",
            "{\"a\":1,}",
            "[1,]",
            "[1 2]",
            "{\"a\":1 \"b\":2}",
            "{\"a\":1}}",
            "{\"a\":1} x",
            "\"abc",
            "{\"a\":\"b}",
            "[1}",
            "{\"a\":[1}",
            "{1:2}",
            "tru",
            "01",
            " \xEF\xBB\xBF{}",
            "{}\xEF\xBB\xBF",
            "\xEF\xBB",
            "{\"a\x01\":1}",
            "{\"a\" 1}",
            "{,}",
            "[,1]",
            "{\"a\":1,,\"b\":2}",
            "{\"\\ud800\":1}",
            "{\"\xff\":1}",
            "{\"a\": tru}",
            "{\"a\": \"\x01\"}",
            "[1, 2] [3]",
            "{\"a\": 1e999}",
            "{\"a\":: 1}",
            "{\"a\" : 1 :}",
            "[1 x",
            "[[1] x",
            "{\"a\": [1 x}",
            "[\"a\" : 1]",
            "{\"a\": [1, 2}]",
        };
        for (const char* document : documents)
            QTest::newRow(document) << QByteArray(document);
    }
    void readsAsTheGeneralParserDoes()
    {
        QFETCH(QByteArray, document);
        const std::optional<Json> whole = parsedWhole(document);
        for (const int openDepth : {0, 1, 2, 100}) {
            for (const qsizetype piece : {qsizetype(1000), qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7)}) {
                const Reading reading = read(document, openDepth, piece);
                const QByteArray where = QByteArray("opened below depth ") + QByteArray::number(openDepth) +
                                         ", pieces of " + QByteArray::number(piece);
                QVERIFY2(reading.taken == whole.has_value(), where.constData());
                QVERIFY2(reading.offsetsRight, where.constData());
                if (whole)
                    QVERIFY2(reading.value && reading.value->dump() == whole->dump(), where.constData());
            }
        }
    }

    // The parts are the members or elements of what was opened: a list of rows gives one part a row.
    void handsOverTheMembersOfWhatIsOpened()
    {
        const QByteArray document = R"({"head": {"n": 1}, "rows": [{"id": 1}, {"id": 2}, {"id": 3}], "tail": "x"})";
        QCOMPARE(read(document, 1, 1000).parts, 3);
        QCOMPARE(read(document, 2, 1000).parts, 1 + 3 + 1); // the head's member, the rows, the tail
        QCOMPARE(read(document, 0, 5).parts, 1);
    }

    // The handler may stop the reading; later pieces are not read.
    void theHandlerMayStop()
    {
        struct Stopper : JsonOutlineReader::Handler {
            int parts = 0;
            bool begin(int, const std::string*, Kind, bool& open) override
            {
                open = true;
                return true;
            }
            bool part(int, const std::string*, QByteArrayView, qint64) override { return ++parts < 2; }
            bool end(int, const std::string*) override { return true; }
        } stopper;
        JsonOutlineReader reader(stopper);
        QVERIFY(!reader.feed("[1, 2, 3, 4]"));
        QVERIFY(!reader.feed("5"));
        QVERIFY(!reader.finish());
        QCOMPARE(stopper.parts, 2);
    }
};

QTEST_GUILESS_MAIN(TestJsonOutline)
#include "test_json_outline.moc"
