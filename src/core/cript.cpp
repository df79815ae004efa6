/*
 * Scrambles and unscrambles passwords with a 94-character key kept in a file. Cript is the entry
 * point: it reads the key file anew on each call that needs it, so a changed file or path counts
 * from the next call. The path is process-wide state, set by definirArquivoChaveCript; the file
 * must exist before Cript is used, put there by garantirChaveCript, definirChaveCript or a copy
 * from another workstation.
 */
#include "core/cript.h"

#include "core/arquivo_privado.h"
#include "core/erro.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace core {

namespace {

constexpr int kTamanhoChave = 94;

QString& arquivoDefinido() {
    static QString a;
    return a;
}

// The range keeps each key character within one byte: Latin-1 can then store it unchanged, and an
// XOR with it still fits two hexadecimal digits.
bool chaveValida(const QString& chave) {
    if (chave.size() != kTamanhoChave)
        return false;
    for (QChar c : chave)
        if (c.unicode() < 1 || c.unicode() > 255)
            return false;
    return true;
}

void gravarChave(const QString& chave) {
    const QString arquivo = arquivoChaveCript();
    if (!gravarArquivoPrivado(arquivo, chave.toLatin1() + '\n'))
        throw Erro(QStringLiteral("Não foi possível gravar a chave de senhas em ") + arquivo);
}

// The composition of the installation keys: 67 letters, 26 digits, one space.
QString gerarChave() {
    QRandomGenerator* g = QRandomGenerator::system();
    QString chave;
    for (int i = 0; i < 67; ++i)
        chave.append(QChar(u'A' + g->bounded(26)));
    for (int i = 0; i < 26; ++i)
        chave.append(QChar(u'0' + g->bounded(10)));
    chave.append(QLatin1Char(' '));
    // Fisher-Yates shuffle: position i swaps with one from 0 to i, itself included, so the blank
    // can land anywhere, even at either end.
    for (qsizetype i = chave.size() - 1; i > 0; --i)
        std::swap(chave[i], chave[g->bounded(static_cast<int>(i + 1))]);
    return chave;
}

QString lerChave() {
    const QString arquivo = arquivoChaveCript();
    QFile f(arquivo);
    if (!f.exists())
        throw Erro(QStringLiteral("A chave de senhas (ini/cript.chave) não foi encontrada em %1. Copie-a da "
                                  "instalação que compartilha este banco de dados.")
                       .arg(arquivo));
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler a chave de senhas em ") + arquivo);
    QByteArray linha = f.readAll();
    while (linha.endsWith('\n') || linha.endsWith('\r'))
        linha.chop(1);  // the key itself may hold a blank anywhere: nothing else is trimmed
    const QString chave = QString::fromLatin1(linha);
    if (!chaveValida(chave))
        throw Erro(QStringLiteral("A chave de senhas em %1 não tem 94 caracteres válidos.").arg(arquivo));
    return chave;
}

// Reads up to two hexadecimal digits in either case: "4B" gives 4 * 16 + 11 = 75, a lone "7" gives
// 7. A start past the end yields an empty pair, which raises ErroConversao like a bad digit does.
int lerByte(const QString& Src, qsizetype inicio) {
    const QString par = Src.mid(inicio, 2);
    int v = 0;
    for (QChar c : par) {
        const int d = QStringLiteral("0123456789ABCDEF").indexOf(c, 0, Qt::CaseInsensitive);
        if (d < 0) {
            v = -1;
            break;
        }
        v = v * 16 + d;
    }
    if (par.isEmpty() || v < 0)
        throw ErroConversao(QStringLiteral("'$%1' não é um valor inteiro válido.").arg(par));
    return v;
}

QString hex2(int b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }

}  // namespace

// An empty stored path means the default one, so definirArquivoChaveCript with an empty text goes
// back to it.
QString arquivoChaveCript() {
    if (!arquivoDefinido().isEmpty())
        return arquivoDefinido();
    return platform::sDiretorioAplicacao() + QStringLiteral("/ini/cript.chave");
}

void definirArquivoChaveCript(const QString& arquivo) { arquivoDefinido() = arquivo; }

void garantirChaveCript() {
    const QString arquivo = arquivoChaveCript();
    // never replaces a key another process made meanwhile
    if (!QFile::exists(arquivo) &&
        criarArquivoPrivado(arquivo, gerarChave().toLatin1() + '\n') == CriacaoArquivo::Falhou)
        throw Erro(QStringLiteral("Não foi possível gravar a chave de senhas em ") + arquivo);
}

void definirChaveCript(const QString& chave) {
    if (!chaveValida(chave))
        throw Erro(QStringLiteral("A chave de senhas deve ter 94 caracteres."));
    gravarChave(chave);
}

namespace {

QString embaralharCom(int b, const QString& Src, const QString& chave) {
    int posicao = 0;
    QString r = hex2(b);
    for (QChar ch : Src) {
        // With b = 10, 'A' (65) and key character 'K' (75): (10 + 65) % 255 = 75, and 75 ^ 75 = 0,
        // so the pair is "00". That result feeds the next character, so one change alters the
        // pairs after it.
        b = ((b + ch.unicode()) % 255) ^ chave.at(posicao).unicode();
        posicao = (posicao + 1) % kTamanhoChave;
        r += hex2(b);
    }
    return r;
}

QString desembaralharCom(const QString& Src, const QString& chave) {
    int posicao = 0;
    QString r;
    int anterior = lerByte(Src, 0);
    // The pair at the third character is always read (a lone digit counts);
    // later pairs only when whole.
    qsizetype i = 2;
    do {
        const int c = lerByte(Src, i);
        const int d = c ^ chave.at(posicao).unicode();
        posicao = (posicao + 1) % kTamanhoChave;
        // Undoes the sum modulo 255. After byte 10, d = 75 gives 65, 'A'. After byte 250 the sum
        // had wrapped to 60, so 60 - 250 + 255 gives 65 again.
        r.append(QChar(static_cast<char16_t>(anterior < d ? d - anterior : d - anterior + 255)));
        anterior = c;
        i += 2;
    } while (i + 1 < Src.size());
    return r;
}

}  // namespace

QString Cript(const QString& Action, const QString& Src) {
    if (Src.isEmpty())
        return {};
    const bool embaralhar = Action == QLatin1String("C");
    if (!embaralhar && Action != QLatin1String("D"))
        return {};
    // Read only after the early returns, so an empty text or unknown action needs no key file.
    const QString chave = lerChave();
    if (!embaralhar)
        return desembaralharCom(Src, chave);

    // The reader works modulo 255: a character 255 that meets a byte 255
    // reads back as 0, and characters beyond 255 never read back. The first
    // byte is free, so another one is tried until the text reads back.
    const int inicio = static_cast<int>(QRandomGenerator::system()->bounded(256));
    // Tries each of the 256 start bytes once, wrapping past 255, beginning at the random one.
    for (int n = 0; n < 256; ++n) {
        const QString r = embaralharCom((inicio + n) % 256, Src, chave);
        if (desembaralharCom(r, chave) == Src)
            return r;
    }
    throw Erro(QStringLiteral("A senha tem caracteres que não podem ser guardados."));
}

}  // namespace core
