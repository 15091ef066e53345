#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <string>
#include <vector>

// Reads where the parts of a JSON document lie without reading their values, the text fed a piece
// at a time. A large document (the account backup of a workspace is tens of megabytes of text, and
// several times that once parsed) can so be taken apart: the handler chooses which objects and lists
// to open, and is handed each of their members or elements that it did not open as one part, its
// text, to read or keep as it likes.
//
// Only what is opened is checked here: its brackets, commas, colons and keys. A part is only
// delimited (by its brackets and quotes, or up to the next comma, bracket or blank); whatever reads
// it has the last word on whether it is JSON. A document whose parts all read as JSON is JSON, and
// only then. Like the general parser, it allows a byte-order mark at the start of the text.
class JsonOutlineReader {
public:
    enum class Kind { object, list };

    // Told of the document in its order. `depth` is 0 for the document itself, 1 for a member or
    // element of it, and so on; `key` is the member's key (decoded) inside an object, else null.
    // Each call gives false to stop the reading.
    class Handler {
    public:
        virtual ~Handler() = default;
        // An object or a list begins: set `open` to read it member by member (or element by element)
        // rather than as one part.
        virtual bool begin(int depth, const std::string* key, Kind kind, bool& open) = 0;
        // A part: its text (valid during the call) and the offset of its first byte in the document.
        virtual bool part(int depth, const std::string* key, QByteArrayView text, qint64 offset) = 0;
        // The end of an object or list that was opened.
        virtual bool end(int depth, const std::string* key) = 0;
    };

    explicit JsonOutlineReader(Handler& handler);

    // Reads the next bytes of the document; false once it is known not to be JSON, or the handler
    // stopped (later pieces are then left unread).
    bool feed(QByteArrayView piece);
    // The document has ended: false when it is not one whole JSON value (or it was stopped).
    bool finish();

private:
    enum class Expect { value, keyOrClose, key, colon, valueOrClose, commaOrClose, nothing };
    enum class Token { none, key, string, container, scalar };
    struct Frame {
        Kind kind;
        std::string key; // of the member being read
    };

    // Reads `text` from `from`; where the token it ends inside of begins (`size` when none).
    qsizetype scan(const char* text, qsizetype size, qsizetype from);
    bool readPending();
    bool startValue(char c, qsizetype at);
    bool close(char c);
    bool endToken(const char* text, qsizetype at, qsizetype end);
    const std::string* currentKey() const;
    void afterValue();

    Handler& m_handler;
    std::vector<Frame> m_frames;
    Expect m_expect = Expect::value;
    bool m_failed = false;
    bool m_started = false; // past a byte-order mark, if any

    // The part or key being delimited.
    Token m_token = Token::none;
    qsizetype m_tokenStart = 0; // in the text being scanned
    int m_nesting = 0;          // of a container part
    bool m_inString = false;
    bool m_escaped = false;

    QByteArray m_pending;   // the bytes of a token that a piece ended in the middle of
    qsizetype m_resume = 0; // where to go on in them
    qint64 m_offset = 0;    // of the first byte of the text being scanned, in the document
};
