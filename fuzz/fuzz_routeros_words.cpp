// The bytes a RouterOS API peer sends, cut into pieces as a connection delivers them: the
// reader must hold to its limits, and every sentence it hands out must frame again into
// bytes that read back as the same words.

#include "fuzz_support.h"

#include "data/sources/routeros_words.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte sets the size of the pieces the bytes arrive in.
    const size_t piece = size_t(data[0] % 17) + 1;
    const QByteArray stream = Fuzz::bytes(data + 1, size - 1);
    RouterosSentenceReader::Limits limits;
    limits.maxWordLength = 4096;
    limits.maxSentenceBytes = 16384;
    RouterosSentenceReader reader(limits);
    QList<QStringList> sentences;
    for (qsizetype at = 0; at < stream.size(); at += qsizetype(piece)) {
        reader.feed(QByteArrayView(stream.constData() + at,
                                   std::min<qsizetype>(qsizetype(piece), stream.size() - at)));
        while (auto sentence = reader.next())
            sentences.append(*sentence);
    }
    for (const QStringList& words : std::as_const(sentences)) {
        qint64 bytes = 0;
        for (const QString& word : words) {
            Fuzz::check(!word.isEmpty(), "a sentence holds no empty word");
            bytes += word.toUtf8().size();
        }
        // A word of U+FFFD may be longer than the bytes it replaced: compare loosely.
        Fuzz::check(bytes <= 3 * limits.maxSentenceBytes, "a sentence stays within its limit");
        RouterosSentenceReader again;
        again.feed(RouterosWords::encodeSentence(words));
        const auto reread = again.next();
        Fuzz::check(reread && *reread == words, "a sentence frames and reads back the same");
    }
    return 0;
}
