// INI text of our own for the component's settings file and the service address table.
#include "nfe/ini.h"

#include "nfe/erro.h"
#include "nfe/formato_ini.h"

#include <QFile>
#include <QSaveFile>

namespace nfe {

// Keeps INI text in memory as an ordered list of sections, each an ordered list of entries, where
// an entry is either a key with its value or a whole comment line. Loading replaces what was held,
// lookups and changes work on that list, and Texto turns it back into text for Gravar, so a change
// reaches the disk only when Gravar runs. Lookups go through achar, which never adds a section;
// parsing and writing go through obter, which creates the missing one.
void ArquivoIni::CarregarTexto(const QString& texto) {
    sessoes_.clear();
    comentariosIniciais_.clear();
    Sessao* atual = nullptr;
    for (QString linha : texto.split(u'\n')) {
        if (linha.endsWith(u'\r'))
            linha.chop(1);
        const QString t = linha.trimmed();
        if (t.isEmpty())
            continue;
        // A file others share may carry notes of theirs: a save keeps them.
        if (t.startsWith(u';')) {
            if (atual)
                atual->pares.push_back({t, {}, true});
            else
                comentariosIniciais_ << t;
            continue;
        }
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            // obter returns the section already held under that name, so a header that comes twice
            // adds to the first. It may also grow the vector and move its elements, which is
            // harmless here because atual is replaced at the same moment.
            atual = &obter(t.mid(1, t.size() - 2).trimmed());
            continue;
        }
        const qsizetype igual = linha.indexOf(u'=');
        // Skipped lines are not stored, so they do not come back in Texto.
        if (!atual || igual <= 0)
            continue;
        const QString chave = linha.left(igual).trimmed();
        // Only the first equals sign splits the line: "a=b=c" gives key "a" and value "b=c".
        const QString valor = linha.mid(igual + 1).trimmed();
        bool achou = false;
        // A repeated key keeps its first position and takes the last value.
        for (auto& p : atual->pares)
            if (!p.comentario && p.chave.compare(chave, Qt::CaseInsensitive) == 0) {
                p.valor = valor;
                achou = true;
            }
        if (!achou)
            atual->pares.push_back({chave, valor});
    }
}

void ArquivoIni::CarregarArquivo(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        // Cleared here too, so a reused object does not go on showing the previous file.
        sessoes_.clear();
        comentariosIniciais_.clear();
        return;
    }
    // A file the Windows program left is in Windows-1252: read as UTF-8 and written back, its accented letters
    // would become replacement characters in every section.
    QString texto = DecodificarArquivoIni(f.readAll());
    // Left in place, the byte order mark would stand before the first "[" and that header would
    // not be recognised.
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    CarregarTexto(texto);
}

QString ArquivoIni::Texto() const {
    QString t;
    for (const QString& c : comentariosIniciais_)
        t += c + QStringLiteral("\r\n");
    for (const auto& s : sessoes_) {
        t += u'[' + s.nome + QStringLiteral("]\r\n");
        for (const auto& p : s.pares)
            t += p.comentario ? p.chave + QStringLiteral("\r\n") : p.chave + u'=' + p.valor + QStringLiteral("\r\n");
        t += QStringLiteral("\r\n");
    }
    return t;
}

void ArquivoIni::Gravar(const QString& arquivo) const {
    QSaveFile f(arquivo);
    const QByteArray bytes = Texto().toUtf8();
    // commit puts the new content in place of the target, so a failed open or a short write leaves
    // the old file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo + QStringLiteral(": ") +
                   f.errorString());
}

// The pointer goes into sessoes_ and holds only until a section is added or erased.
const ArquivoIni::Sessao* ArquivoIni::achar(const QString& nome) const {
    for (const auto& s : sessoes_)
        if (s.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

ArquivoIni::Sessao& ArquivoIni::obter(const QString& nome) {
    for (auto& s : sessoes_)
        if (s.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return s;
    sessoes_.push_back({nome, {}});
    return sessoes_.back();
}

bool ArquivoIni::SectionExists(const QString& sessao) const { return achar(sessao) != nullptr; }

bool ArquivoIni::ValueExists(const QString& sessao, const QString& chave) const {
    if (const Sessao* s = achar(sessao))
        for (const auto& p : s->pares)
            if (!p.comentario && p.chave.compare(chave, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QStringList ArquivoIni::ReadSection(const QString& sessao) const {
    QStringList chaves;
    if (const Sessao* s = achar(sessao))
        for (const auto& p : s->pares)
            if (!p.comentario)
                chaves << p.chave;
    return chaves;
}

QStringList ArquivoIni::Sections() const {
    QStringList nomes;
    for (const auto& s : sessoes_)
        nomes << s.nome;
    return nomes;
}

QString ArquivoIni::ReadString(const QString& sessao, const QString& chave, const QString& padrao) const {
    if (const Sessao* s = achar(sessao))
        for (const auto& p : s->pares)
            if (!p.comentario && p.chave.compare(chave, Qt::CaseInsensitive) == 0)
                return p.valor;
    return padrao;
}

int ArquivoIni::ReadInteger(const QString& sessao, const QString& chave, int padrao) const {
    bool ok = false;
    // A missing key reads as empty text, which does not convert, so it ends in padrao just as
    // "12x" does.
    const int v = ReadString(sessao, chave, {}).toInt(&ok);
    return ok ? v : padrao;
}

bool ArquivoIni::ReadBool(const QString& sessao, const QString& chave, bool padrao) const {
    // Any non-zero number is true; text such as "true" is not a number and gives padrao.
    return ReadInteger(sessao, chave, padrao ? 1 : 0) != 0;
}

void ArquivoIni::WriteString(const QString& sessao, const QString& chave, const QString& valor) {
    Sessao& s = obter(sessao);
    // A value that spans lines would break the file: the line breaks are dropped.
    QString v = valor;
    // Carriage returns go first, so a CR LF pair becomes one space.
    v.remove(u'\r');
    v.replace(u'\n', u' ');
    for (auto& p : s.pares)
        if (!p.comentario && p.chave.compare(chave, Qt::CaseInsensitive) == 0) {
            p.valor = v;
            return;
        }
    s.pares.push_back({chave, v});
}

void ArquivoIni::WriteInteger(const QString& sessao, const QString& chave, int valor) {
    WriteString(sessao, chave, QString::number(valor));
}

void ArquivoIni::WriteBool(const QString& sessao, const QString& chave, bool valor) {
    WriteString(sessao, chave, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

void ArquivoIni::EraseSection(const QString& sessao) {
    // The comment lines stored inside the section go with it.
    std::erase_if(sessoes_, [&](const Sessao& s) { return s.nome.compare(sessao, Qt::CaseInsensitive) == 0; });
}

}  // namespace nfe
