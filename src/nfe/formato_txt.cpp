// The TXT recorder of the field writer and the saving of the TXT form of notes.
#include "nfe/formato_txt.h"

#include "core/codigo_pagina.h"
#include "nfe/chave.h"
#include "nfe/escrita.h"
#include "nfe/textos.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace nfe {

namespace {

// A layout piece that ends in this character is a field's place and carries the field's name; a
// piece without it is fixed text, copied to the record as it stands.
const QChar kFimDoCampo(0x00A8);
const QString kErroAoSalvar = QStringLiteral("Erro ao salvar.");

// Either raises or answers false, never true, so a caller can write "return falhar(...)" for both
// outcomes. False is reached only when the callback itself returned.
bool falhar(const ErroAoSalvar& erro, const QString& causa) {
    if (!erro)
        throw EDUVoDFeException(kErroAoSalvar + u'\n' + causa);
    erro(kErroAoSalvar, causa);
    return false;
}

// An empty folder stays empty instead of becoming "/", so the file name that follows stays
// relative and does not land in the root.
QString comBarra(const QString& pasta) {
    const QString p = pasta.trimmed();
    return p.isEmpty() || p.endsWith(u'/') ? p : p + u'/';
}

}  // namespace

RegistroTXT::RegistroTXT(TGerador& gerador) : gerador_(gerador), anterior_(nullptr) {}

// Gives the writer back the recorder it had before. When another recorder took the place
// meanwhile, the pointer is left alone; recorders attached to one writer therefore have to be
// destroyed in the reverse order of their attachment.
RegistroTXT::~RegistroTXT() {
    if (gerador_.Registrador == this)
        gerador_.Registrador = anterior_;
}

void RegistroTXT::Carregar(const QString& versao) {
    // A second load on an attached recorder must not take itself as the earlier one, or the
    // destructor would put a destroyed object back into the writer.
    if (gerador_.Registrador != this) {
        anterior_ = gerador_.Registrador;
        gerador_.Registrador = this;
    }
    // Everything is emptied before the layout is looked up: for an unknown version layout_ then
    // stays empty, which is the test by which the other methods do nothing.
    layout_.clear();
    registros_.clear();
    grupos_.clear();
    gerador_.ArquivoFormatoTXT.clear();
    gerador_.IDNivel.clear();
    gerador_.LayoutArquivoTXT.clear();

    const QString texto = ObterLayoutTXT(versao);
    if (texto.isEmpty())
        return;
    // Split at every CR, LF or CR LF: the LF CR that ends a definition leaves an empty line after it.
    gerador_.LayoutArquivoTXT = texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // The text is not empty here, so the split gives at least one element and last() is valid.
    if (gerador_.LayoutArquivoTXT.last().isEmpty())
        gerador_.LayoutArquivoTXT.removeLast();
    for (const QString& linha : std::as_const(gerador_.LayoutArquivoTXT)) {
        const qsizetype fim = linha.indexOf(u'>');
        if (!linha.startsWith(u'<') || fim < 0)
            continue;
        // The line "<X01>X|CAMPO¨|0|" gives the level X01, the name X, a field place CAMPO, the
        // fixed text "0" and an empty fixed text. The empty one matters too, as it keeps the
        // closing "|" of the record.
        Registro r;
        r.nivel = linha.mid(1, fim - 1);
        const QStringList partes = linha.mid(fim + 1).trimmed().split(u'|');
        r.nome = partes.first();
        for (qsizetype i = 1; i < partes.size(); ++i) {
            Trecho t;
            t.campo = partes[i].endsWith(kFimDoCampo);
            t.texto = t.campo ? partes[i].chopped(1) : partes[i];
            r.trechos.append(t);
        }
        layout_.append(r);
    }
}

// Keeps a stack of open groups, with the writer's IDNivel following its top. An opening group
// appends fresh copies of its definitions, so the same group opened twice gets two sets of
// records. After the outermost group closes, IDNivel is empty and gtCampo drops what it receives.
void RegistroTXT::gtNivel(const QString& ID, bool fechamento) {
    if (layout_.isEmpty())
        return;
    if (fechamento) {
        if (!grupos_.isEmpty())
            grupos_.removeLast();
        gerador_.IDNivel = grupos_.isEmpty() ? QString() : grupos_.last().id;
        return;
    }
    // A group without ID has no records: its fields go nowhere, and the enclosing level returns when it closes.
    const QString id = ID.toUpper();
    gerador_.IDNivel = id;
    // The size is read before the definitions are appended, so it is the index of the first record
    // this group adds.
    grupos_.append({id, registros_.size()});
    if (id.isEmpty())
        return;
    // Several definitions may carry the same ID; one opening then adds a record for each, in
    // layout order.
    for (const Registro& r : std::as_const(layout_))
        if (r.nivel == id)
            registros_.append(r);
}

void RegistroTXT::gtCampo(const QString& tag, const QString& conteudo) {
    const QString nivel = gerador_.IDNivel.toUpper();
    if (layout_.isEmpty() || nivel.isEmpty())
        return;
    qsizetype inicio = 0;
    // Searched from the innermost group outwards, so with equal IDs the latest opened one decides
    // where filling starts.
    for (qsizetype i = grupos_.size() - 1; i >= 0; --i) {
        if (grupos_[i].id == nivel) {
            inicio = grupos_[i].inicio;
            break;
        }
    }

    // The record's fields are only told apart by "|" and by the line: neither may come from a value.
    QString valor = conteudo;
    // The pair CR LF goes first; otherwise one line break would become two ";".
    valor.replace(QStringLiteral("\r\n"), QStringLiteral(";")).replace(u'\r', u';').replace(u'\n', u';');
    const bool barra = valor.contains(u'|');
    valor.replace(u'|', u' ');

    const QString nome = tag.trimmed().toUpper();
    bool colocado = false;
    // The search does not stop at the first hit: each record of the level from the start index on
    // takes the value in its first free place of that name. A tag written again goes to the next
    // free place of the same name, or nowhere if there is none.
    for (qsizetype k = inicio; k < registros_.size(); ++k) {
        Registro& r = registros_[k];
        if (r.nivel != nivel)
            continue;
        for (Trecho& t : r.trechos) {
            if (t.campo && !t.preenchido && t.texto == nome) {
                // The value overwrites the name, so preenchido is what keeps a value that happens
                // to equal a field name from being taken for a free place later.
                t.texto = valor;
                t.preenchido = true;
                colocado = true;
                break;
            }
        }
    }
    // A value that found no place is not in the TXT, so its changed "|" needs no alert.
    if (colocado && barra)
        gerador_.wAlerta(nivel, tag.trimmed(), QStringLiteral("Formato TXT"),
                         QString::fromUtf8("Caractere \"|\" trocado por espaço"));
}

void RegistroTXT::gtAjustarRegistros(const QString& Id) {
    if (layout_.isEmpty())
        return;
    QString texto;
    for (const Registro& r : std::as_const(registros_)) {
        bool temCampo = false;
        bool recebeu = false;
        for (const Trecho& t : r.trechos) {
            temCampo = temCampo || t.campo;
            recebeu = recebeu || (t.campo && t.preenchido);
        }
        // A record made only of fixed text is kept. One with fields needs at least one that was
        // reached, and an empty value counts as reaching it, because gtCampo marks the place as
        // filled all the same.
        if (temCampo && !recebeu)
            continue;

        // Names under three characters, names ending in a digit and records without pieces stay as
        // the layout has them.
        QString nome = r.nome;
        // The layout is upper case; names such as C02a and N10h get their final letter back.
        if (nome.size() >= 3 && nome.compare(QLatin1String("NOTA FISCAL"), Qt::CaseInsensitive) != 0 &&
            !nome.back().isDigit() && !r.trechos.isEmpty())
            nome.back() = nome.back().toLower();
        QString linha = nome;
        bool comId = false;
        for (const Trecho& t : r.trechos) {
            linha += u'|';
            if (t.campo) {
                if (t.preenchido)
                    linha += t.texto;
            } else {
                QString fixo = t.texto;
                // Only the first "^ID^" of a record is replaced; after that comId turns the search
                // off.
                const qsizetype p = comId ? -1 : fixo.indexOf(QStringLiteral("^ID^"));
                if (p >= 0) {
                    fixo.replace(p, 4, Id);
                    comId = true;
                }
                linha += fixo;
            }
        }
        texto += Aparar(linha) + QStringLiteral("\r\n");
    }
    gerador_.ArquivoFormatoTXT = texto;
}

// The option is left on in the writer after the call.
QString GerarTXT(TNFeW& escritor) {
    escritor.Opcoes.GerarTXTSimultaneamente = true;
    escritor.GerarXml();
    return escritor.Gerador.ArquivoFormatoTXT;
}

QString NomeArquivoTXT(const QString& nomeArquivoXML, const QString& pastaSalvar) {
    QString nome = nomeArquivoXML;
    // A dot counts only after the last slash: "pasta.v1/nota" becomes "pasta.v1/nota.txt" and is
    // not cut at the folder's dot. With neither dot nor slash both are -1 and nothing is cut.
    const qsizetype barra = nome.lastIndexOf(u'/');
    const qsizetype ponto = nome.lastIndexOf(u'.');
    if (ponto > barra)
        nome.truncate(ponto);
    nome += QStringLiteral(".txt");
    return barra < 0 ? comBarra(pastaSalvar) + nome : nome;
}

bool GravarTXT(const QString& texto, const QString& arquivo, const ErroAoSalvar& erro) {
    if (arquivo.trimmed().isEmpty())
        return falhar(erro, QString::fromUtf8("Nome de arquivo não informado"));
    const QString pasta = QFileInfo(arquivo).absolutePath();
    if (!QDir().mkpath(pasta))
        return falhar(erro, QString::fromUtf8("Não foi possível criar a pasta ") + pasta);
    // The layout is single-byte; a character Windows-1252 lacks becomes "?".
    const QByteArray bytes = core::paraWindows1252(texto);
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return falhar(erro, f.errorString());
    // A short write returns before commit(), and a QSaveFile that was not committed discards its
    // temporary file.
    if (f.write(bytes) != bytes.size() || !f.commit())
        return falhar(erro, f.errorString());
    return true;
}

bool GravarTXTDaLista(const QStringList& textos, const QString& arquivo, const QString& pastaSalvar,
                      const ErroAoSalvar& erro) {
    // Notes without text are left out first, so the header counts what is really written: three
    // texts with one empty give "NOTA FISCAL|2".
    QStringList notas;
    for (const QString& t : textos)
        if (!t.isEmpty())
            notas.append(t);
    // A header counting notes that are not in the file would be a false report: nothing is written then.
    if (notas.isEmpty())
        return false;
    QString texto = QStringLiteral("NOTA FISCAL|") + QString::number(notas.size()) + QStringLiteral("\r\n");
    // A recorded text already ends each record with CR LF, so the one added here makes the empty
    // line after the note.
    for (const QString& t : std::as_const(notas))
        texto += t + QStringLiteral("\r\n");
    const QString nome = arquivo.isEmpty() ? comBarra(pastaSalvar) + QStringLiteral("NFe.TXT") : arquivo;
    // A failure in here goes through the error path, while the false for an empty list above comes
    // without calling it.
    return GravarTXT(texto, nome, erro);
}

}  // namespace nfe
