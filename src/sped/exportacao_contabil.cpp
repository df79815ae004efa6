/*
 * Exports accounting data for a period as five fixed-width text files: third parties, purchase
 * invoices, sales invoices, bills and Z reductions. exportarContabil checks the options and runs
 * one writer per file; each writer pairs a query with a layout, escrever walks the rows, and
 * montar turns each row into one line. The layouts are static tables that preparar checks on first
 * use, so a moved field stops the export instead of shifting columns. A Registro carries the row,
 * its identification and the verdict of a date or value function from one step to the next. Faulty
 * fields do not drop the record: they go to LogExportacao, which becomes one report after the last
 * file.
 */
#include "sped/exportacao_contabil.h"

#include "core/codigo_pagina.h"
#include "core/datas.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/texto.h"
#include "db/erro.h"
#include "platform/caminhos.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace sped {

const QString kArquivoTerceiros = QStringLiteral("EXP_Terceiros.TXT");
const QString kArquivoNotaEntrada = QStringLiteral("EXP_NotaEntrada.TXT");
const QString kArquivoNotaSaida = QStringLiteral("EXP_NotaSaida.TXT");
const QString kArquivoFaturas = QStringLiteral("EXP_Faturas.TXT");
const QString kArquivoReducaoZ = QStringLiteral("EXP_ReducaoZ.TXT");
// caminhoExportacao joins this prefix to the file name as plain text, so the trailing backslash is
// part of the value; without it the folder name would run into the file name.
const QString kPrefixoExportacao = QStringLiteral("c:\\Sormela\\");

// Sends one inconsistency to two places: the full line in red on the screen, and a row in linhas_
// from which montarInconsistencias builds the report.
void LogExportacao::inconsistencia(const QString& linhaTela, const Inconsistencia& i) {
    linha(linhaTela, CorLog::Vermelho);
    // The cuts match the field widths that montarInconsistencias declares (40, 6, 50, 250). A code
    // of eight characters keeps its first six here, while the screen line still shows it whole.
    linhas_.push_back({i.tabela.left(40), i.codigo.left(6), i.nome.left(50), i.log.left(250)});
}

namespace {

const QDate kDataZero(1899, 12, 30);  // what the old database keeps for "no date"

// The record being built: its row, whom an inconsistency names, and what a
// date source decided about its own check.
struct Registro {
    // Both members are references: a Registro belongs to the row the cursor stands on, and
    // escrever builds a new one after each proxima().
    const db::Consulta& q;
    LogExportacao& log;
    // Filled by the identificar callback before any field is built, because every inconsistency
    // copies them.
    QString tabela{}, codigo{}, nome{};
    QString prefixoTela{};  // the screen line of every inconsistency starts with it
    // PelaPresenca lets montar judge the field by whether its text is blank. Valido and Invalido
    // override that, for functions that know more than the text shows, such as a NULL date that is
    // blank but acceptable.
    enum class Estado { PelaPresenca, Valido, Invalido } estado = Estado::PelaPresenca;

    QString texto(const QString& coluna) const { return q.texto(coluna); }
    // The screen suffix and the log text are separate because they may differ in wording; the
    // suffix brings its own " - " to follow prefixoTela.
    void inconsistencia(const QString& sufixoTela, const QString& textoLog) {
        log.inconsistencia(prefixoTela + sufixoTela, {tabela, codigo, nome, textoLog});
    }
    // An inconsistency of our own (a number that would otherwise change silently).
    void aviso(const QString& textoLog) { inconsistencia(QStringLiteral(" - ") + textoLog, textoLog); }
};

// Used for messages, not for the file: two decimals with a comma and no thousands separator, so
// 1234.5 reads 1234,50.
QString textoValor(double v) { return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }

// Where a field's text comes from; montar has one branch for each value, so a new source needs a
// branch there too.
enum class Fonte {
    Fixo,       // the text itself (fitted once)
    Texto,      // the column as stored
    Digitos,    // the column's digits
    Documento,  // a CPF or CNPJ: its digits; letters refused
    Valor,      // an amount of the field's width
    Funcao,     // computed from the row
};

using Funcao = QString (*)(Registro&);

// montar tests the log pointer alone to decide whether a field is checked, so a default
// Verificacao means no check and a real one must set log.
struct Verificacao {
    const char* tela = nullptr;  // screen suffix
    const char* log = nullptr;   // log text
};

// One field of a layout. Positions count from 1, as the receiving program's
// import layout gives them; `preparar` checks that they follow each other.
struct Campo {
    // montar appends fields one after another and does not seek to inicio. The real column of a
    // field is therefore the sum of the widths before it, which preparar compares with inicio.
    int inicio = 0, largura = 0;
    Fonte fonte = Fonte::Fixo;
    QString arg;              // Fixo: the text; otherwise the column (also the name in messages)
    Funcao funcao = nullptr;
    Verificacao verificacao{};
    QString tipo = QStringLiteral("D");  // texto_justifica's kind: "D" pads after, "E" before
    QString preenche = QStringLiteral(" ");
    bool numero = false;      // a number: cutting it is reported
    bool sinalConferido = false;  // a negative amount is reported by the layout's own check
    QString pronto{};         // Fixo: the fitted text
};

// The width is taken from the text itself, so a fixed field can be neither cut nor padded;
// lengthening the text shifts what follows and preparar refuses the layout.
Campo fixo(int inicio, const QString& texto) {
    Campo c;
    c.inicio = inicio;
    c.largura = static_cast<int>(texto.size());
    c.arg = texto;
    return c;
}
Campo brancos(int inicio, int largura, Verificacao v = {}) {
    Campo c = fixo(inicio, QString(largura, QLatin1Char(' ')));
    c.verificacao = v;
    return c;
}
// The amount 0 of width w, `vezes` times.
Campo zeros(int inicio, int largura, int vezes = 1) {
    // Gives one field, not `vezes` fields: zeros(169, 14, 3) is a single text of 42 characters
    // covering 169 to 210, so the next field starts at 211.
    return fixo(inicio, core::FormataValorProsoft(core::Moeda{}, largura).repeated(vezes));
}
// Base of the column fields below: they start from this one and change the source or the fitting.
// A text longer than its width is cut without a report, since `numero` stays false.
Campo texto(int inicio, int largura, const char* coluna, Verificacao v = {}) {
    Campo c;
    c.inicio = inicio;
    c.largura = largura;
    c.fonte = Fonte::Texto;
    c.arg = QString::fromLatin1(coluna);
    c.verificacao = v;
    return c;
}
// Setting `numero` makes montar report a value with more digits than the field holds, because a
// cut number would be another number.
Campo digitos(int inicio, int largura, const char* coluna, Verificacao v = {}) {
    Campo c = texto(inicio, largura, coluna, v);
    c.fonte = Fonte::Digitos;
    c.numero = true;
    return c;
}
// Inherits the cut report from digitos; the change of source adds the refusal of letters.
Campo documento(int inicio, int largura, const char* coluna, Verificacao v = {}) {
    Campo c = digitos(inicio, largura, coluna, v);
    c.fonte = Fonte::Documento;
    return c;
}
// Leaves `numero` false because an amount too large is not cut: the formatter throws and
// valorProsoft handles it.
Campo valor(int inicio, int largura, const char* coluna) {
    Campo c = texto(inicio, largura, coluna);
    c.fonte = Fonte::Valor;
    return c;
}
// Five amounts of one width from the columns prefix01 to prefix05.
std::vector<Campo> cincoValores(int inicio, int largura, const char* prefixo) {
    std::vector<Campo> r;
    for (int i = 1; i <= 5; ++i) {
        // Start and column move together: with inicio 389, width 7 and prefix ALIQUOTA, the third
        // field starts at 403 and reads ALIQUOTA03.
        Campo c = valor(inicio + (i - 1) * largura, largura, prefixo);
        // The two-digit padding gives 01 to 05, the same names that registrosReducaoZ puts in its
        // select.
        c.arg += QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        r.push_back(c);
    }
    return r;
}
// `nome` only names the field in messages; the function reads the columns it needs from the row,
// so the two must be kept in step by hand.
Campo funcao(int inicio, int largura, const char* nome, Funcao f, Verificacao v = {}) {
    Campo c = texto(inicio, largura, nome, v);
    c.fonte = Fonte::Funcao;
    c.funcao = f;
    return c;
}
// A number right-aligned and zero-filled.
Campo zeradoFuncao(int inicio, int largura, const char* nome, Funcao f) {
    // Kind "E" with "0" turns 123 in a field of six into 000123. `numero` is set so that a longer
    // value is reported when cut.
    Campo c = funcao(inicio, largura, nome, f);
    c.tipo = QStringLiteral("E");
    c.preenche = QStringLiteral("0");
    c.numero = true;
    return c;
}

using Layout = std::vector<Campo>;

// Joins the parts, proves that the fields cover 1 to `tamanho` without gap or overlap, and fits
// the fixed texts once so that montar can append them as they are. The parts let a layout mix
// hand-written fields with generated groups such as cincoValores.
Layout preparar(std::initializer_list<std::vector<Campo>> partes, int tamanho) {
    Layout l;
    for (const auto& p : partes)
        l.insert(l.end(), p.begin(), p.end());
    int pos = 1;
    for (Campo& c : l) {
        // A wrong start is an error in the table, not in the data, so it is a logic_error raised
        // when the layout is first built, before any record uses it.
        if (c.inicio != pos)
            throw std::logic_error(QStringLiteral("layout: field %1 starts at %2").arg(c.arg).arg(c.inicio).toStdString());
        if (c.fonte == Fonte::Fixo)
            c.pronto = core::texto_justifica(c.arg, c.largura, c.preenche, c.tipo);
        pos += c.largura;
    }
    // After the loop pos is one past the last character. For third parties the last field starts
    // at 604 with width 10, which gives 614 against a size of 613.
    if (pos != tamanho + 1)
        throw std::logic_error(QStringLiteral("layout: %1 characters instead of %2").arg(pos - 1).arg(tamanho).toStdString());
    return l;
}

// Formats an amount to the exact field width. Both failure paths still return a text of that
// width, since a shorter one would shift the rest of the record.
QString valorProsoft(Registro& r, const Campo& c) {
    const core::Moeda v = r.q.moeda(c.arg);
    try {
        const QString t = core::FormataValorProsoft(v, c.largura);
        // Reached only when the amount fitted, so one that is too large gives a single message
        // about the size and none about the sign. sinalConferido silences this one where another
        // field already reports the same column.
        if (v < core::Moeda{} && !c.sinalConferido)
            r.aviso(QStringLiteral("%1 = %2 negativo, gravado sem o sinal").arg(c.arg, textoValor(v.toDouble())));
        return t;
    } catch (const core::ErroConversao&) {
        // The field is zeroed rather than cut, because leading or trailing digits alone would look
        // like a valid smaller amount.
        r.aviso(QStringLiteral("%1 = %2 não cabe em %3 posições, gravado zerado")
                    .arg(c.arg, textoValor(v.toDouble()))
                    .arg(c.largura));
        return core::FormataValorProsoft(core::Moeda{}, c.largura);
    }
}

// One record: every field in layout order, each check right after its field.
void montar(QString& linha, Registro& r, const Layout& layout) {
    // Layout order is both the column order of the record and the order in which inconsistencies
    // appear on the screen and in the report.
    for (const Campo& c : layout) {
        // The common case: unchecked fixed text was fitted by preparar. A fixed field that has a
        // check goes on below so that the check still runs.
        if (c.fonte == Fonte::Fixo && !c.verificacao.log) {
            linha += c.pronto;
            continue;
        }
        // Reset for every field: otherwise the verdict of an earlier date function would decide
        // the check of a plain column after it.
        r.estado = Registro::Estado::PelaPresenca;
        QString bruto;
        switch (c.fonte) {
        case Fonte::Fixo: bruto = c.arg; break;
        case Fonte::Texto: bruto = r.texto(c.arg); break;
        case Fonte::Digitos: bruto = core::somenteNumero(r.texto(c.arg)); break;
        // A refused document leaves `bruto` empty, so the field is blank. Where the layout also
        // has a check, as for clients and suppliers, the record gets two inconsistencies: this one
        // and the invalid CPF/CNPJ.
        case Fonte::Documento: {
            const QString t = r.texto(c.arg);
            // a CNPJ with letters has no form in a field of digits: refused, never stripped
            if (std::any_of(t.begin(), t.end(), [](QChar ch) { return ch.isLetter(); }))
                r.aviso(QStringLiteral("%1 = %2 tem letras e o campo só aceita dígitos").arg(c.arg, t));
            else
                bruto = core::somenteNumero(t);
            break;
        }
        case Fonte::Valor: bruto = valorProsoft(r, c); break;
        case Fonte::Funcao: bruto = c.funcao(r); break;
        }
        // an amount already has its field's width, in digits and a point
        const QString campo = c.fonte == Fonte::Fixo    ? c.pronto
                              : c.fonte == Fonte::Valor ? bruto
                                                        : core::texto_justifica(bruto, c.largura, c.preenche, c.tipo);
        // Compares the raw text, since `campo` already has the field's width. The invoice number
        // 1234567 in a field of six is reported with both its full and its written form.
        if (c.numero && bruto.size() > c.largura)
            r.aviso(QStringLiteral("%1 = %2 cortado para %3").arg(c.arg, bruto, campo));
        linha += campo;
        // The field is already in the line when its check runs, so a failed check reports the
        // record but does not remove it or change its length.
        if (c.verificacao.log) {
            // Presence is judged on the fitted text, so a column holding nothing but spaces fails
            // just like an empty one.
            const bool falhou = r.estado == Registro::Estado::PelaPresenca ? campo.trimmed().isEmpty()
                                                                           : r.estado == Registro::Estado::Invalido;
            if (falhou)
                r.inconsistencia(QString::fromUtf8(c.verificacao.tela), QString::fromUtf8(c.verificacao.log));
        }
    }
}

// The period of a date-time column: from the first day's start to the day after the last.
QString filtroPeriodo(const char* coluna) {
    // The blanks at both ends are needed: registrosFaturas sets this text directly between "where"
    // and "group by". The parameter names are fixed because escrever binds these two.
    return QStringLiteral(" %1 >= :INICIO and %1 < :DEPOIS ").arg(QString::fromLatin1(coluna));
}

// The pieces of a select without their keywords, which escrever adds. It is distinct from
// db::Consulta, the open cursor.
struct Consulta {
    QString colunas, de, onde, ordem;
};

// Runs the writer's frame: the count for the bar, then one record per row.
QStringList escrever(db::Conexao& conexao, const Consulta& sql, const QDate& inicio, const QDate& fim,
                     LogExportacao& log, const Layout& layout, void (*identificar)(Registro&),
                     const SaidaRegistro& saida) {
    // Binds the two names that filtroPeriodo writes, so each query passed to escrever must have
    // its period built by that function.
    const auto periodo = [&](db::Consulta& q) {
        q.param(QStringLiteral("INICIO"), QDateTime(inicio, QTime(0, 0)));
        // With a last day of 31/01 the limit is 01/02 at 00:00, exclusive, so a row stamped 31/01
        // at 23:59 is included.
        q.param(QStringLiteral("DEPOIS"), QDateTime(fim.addDays(1), QTime(0, 0)));
    };
    // the bar's maximum comes with the rows, counted while the engine sorts them
    db::Consulta q(conexao, QStringLiteral("select ") + sql.colunas + QStringLiteral(", count(*) over () as TOTAL_LINHAS from ") +
                                sql.de + QStringLiteral(" where ") + sql.onde + QStringLiteral(" order by ") + sql.ordem);
    periodo(q);
    QStringList linhas;
    int feitos = 0, total = 0;
    while (q.proxima()) {
        // Each row carries the same total, so it is read from the first one. With no rows the loop
        // does not run and the bar is left alone.
        if (total == 0) {
            total = static_cast<int>(q.inteiro(QStringLiteral("TOTAL_LINHAS")));
            // Lines are kept in memory only when there is no receiver; with one, they are handed
            // over one by one and the returned list stays empty.
            if (!saida)
                linhas.reserve(total);
        }
        Registro r{q, log, {}, {}, {}, {}};
        // Must come before montar, which may report an inconsistency at the first field and needs
        // the table, code and name by then.
        identificar(r);
        QString linha;
        // The start plus the width of the last field is one more than the record length, so the
        // line does not grow while it is built; Z reduction records reach 7145 characters.
        linha.reserve(layout.empty() ? 0 : layout.back().inicio + layout.back().largura);
        montar(linha, r, layout);
        if (saida)
            saida(linha);
        else
            linhas.append(linha);
        // The maximum is never below the count already done, so the bar cannot be given a position
        // beyond its end.
        if (log.progresso)
            log.progresso(++feitos, std::max(total, feitos));
    }
    return linhas;
}

// Dates -------------------------------------------------------------------

enum class FormatoData { DDMMAA, DDMMAAAA, AAAAMMDD };

// The fifth of March 2024 becomes 050324, 05032024 or 20240305. The lengths 6, 8 and 8 must equal
// the field widths in the layouts.
QString formatar(const QDate& d, FormatoData f) {
    switch (f) {
    case FormatoData::DDMMAA: return d.toString(QStringLiteral("ddMMyy"));
    case FormatoData::DDMMAAAA: return d.toString(QStringLiteral("ddMMyyyy"));
    case FormatoData::AAAAMMDD: break;
    }
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// Documents' dates: NULL is blank and passes; the zero date is blank and fails.
QString dataDocumento(Registro& r, const char* coluna, FormatoData f) {
    const QString c = QString::fromLatin1(coluna);
    // NULL is tested before the date is read, so that it can be told apart from the stored zero
    // date; both give a blank field but opposite verdicts.
    if (r.q.ehNulo(c)) {
        // Without this the blank text would fail the presence test and each document with no date
        // would be reported.
        r.estado = Registro::Estado::Valido;
        return {};
    }
    const QDate d = r.q.data(c);
    if (d == kDataZero) {
        r.estado = Registro::Estado::Invalido;
        return {};
    }
    r.estado = Registro::Estado::Valido;
    return formatar(d, f);
}

// A supplier's start and a client's identity date: NULL counts as the zero date.
QString dataCadastro(Registro& r, const char* coluna) {
    // Stricter than dataDocumento: folding NULL into the zero date makes a missing date an
    // inconsistency instead of an accepted blank.
    const QString c = QString::fromLatin1(coluna);
    const QDate d = r.q.ehNulo(c) ? kDataZero : r.q.data(c);
    r.estado = d == kDataZero ? Registro::Estado::Invalido : Registro::Estado::Valido;
    return d == kDataZero ? QString() : formatar(d, FormatoData::AAAAMMDD);
}

// Third parties ---------------------------------------------------------------

bool pessoaFisica(const Registro& r) { return r.q.inteiro(QStringLiteral("TIPO")) == 1; }

// The birth date is typed text. Blank passes; the empty mask, the zero date
// and a text that is no date fail (the receiving program would read the
// characters of a malformed text as a date).
QString nascimento(Registro& r) {
    const QString t = r.texto(QStringLiteral("NASCIMENTO"));
    // A field the user never filled has to be marked valid explicitly, since its blank text would
    // otherwise fail the presence test.
    if (t.trimmed().isEmpty()) {
        r.estado = Registro::Estado::Valido;
        return {};
    }
    const core::DataDigitada d = core::lerDataDigitada(t.trimmed());
    // Only a valid typed date goes on: 05/03/1980 is written as 19800305, whereas a text that
    // cannot be read leaves the field blank and is reported.
    if (d.estado != core::DataDigitada::Valida || d.data == kDataZero) {
        r.estado = Registro::Estado::Invalido;
        return {};
    }
    r.estado = Registro::Estado::Valido;
    return formatar(d.data, FormatoData::AAAAMMDD);
}

// The file has two kinds of person: TIPO 1 is written as 1, and any other value as 0.
QString tipoPessoa(Registro& r) { return pessoaFisica(r) ? QStringLiteral("1") : QStringLiteral("0"); }
// A client without a nickname gets the name instead. The field holds 20 characters and is not
// marked as a number, so a longer name is shortened without a report.
QString apelidoCliente(Registro& r) {
    const QString a = r.texto(QStringLiteral("APELIDO"));
    return a.trimmed().isEmpty() ? r.texto(QStringLiteral("NOME")) : a;
}
QString cep(Registro& r) { return core::FormataCEP(r.texto(QStringLiteral("CEP"))); }
// The stored phone is split by position, not by its punctuation: "(11)3456-7890" gives "(11)" here
// and "3456-7890" in numeroTelefone. A number stored without the bracketed area code would be
// split at the same place.
QString ddd(Registro& r, const QString& coluna) { return r.texto(coluna).left(4); }
QString numeroTelefone(Registro& r, const QString& coluna) { return r.texto(coluna).mid(4, 10); }
QString dddTelefone(Registro& r) { return ddd(r, QStringLiteral("TELEFONE1")); }
QString telefone(Registro& r) { return numeroTelefone(r, QStringLiteral("TELEFONE1")); }
QString dddFax(Registro& r) { return ddd(r, QStringLiteral("FAX")); }
QString fax(Registro& r) { return numeroTelefone(r, QStringLiteral("FAX")); }
// For TIPO 2 the RG column supplies the state registration: its digits, or ISENTO when it has
// none. Other types return a blank and leave the verdict to the presence test, so the layout's
// check reports them.
QString inscricaoCliente(Registro& r) {
    if (r.q.inteiro(QStringLiteral("TIPO")) != 2)
        return {};
    const QString d = core::somenteNumero(r.texto(QStringLiteral("RG")));
    return d.isEmpty() ? QStringLiteral("ISENTO") : d;
}
// The identity block belongs to natural persons; for the others it is blank and unchecked.
QString soPessoaFisica(Registro& r, const char* coluna) {
    // Valido is set only on this branch. For a natural person the presence test stays in force, so
    // an empty RG, issuer or state is reported.
    if (!pessoaFisica(r)) {
        r.estado = Registro::Estado::Valido;
        return {};
    }
    return r.texto(QString::fromLatin1(coluna));
}
QString rg(Registro& r) { return soPessoaFisica(r, "RG"); }
QString rgOrgao(Registro& r) { return soPessoaFisica(r, "RG_ORGAO"); }
QString rgEstado(Registro& r) { return soPessoaFisica(r, "RG_ESTADO"); }
QString rgEmissao(Registro& r) {
    // Repeats the test of soPessoaFisica because the column is a date: for natural persons
    // dataCadastro then reports both NULL and the zero date.
    if (!pessoaFisica(r)) {
        r.estado = Registro::Estado::Valido;
        return {};
    }
    return dataCadastro(r, "RG_EMISSAO");
}
// Everything other than exactly "F", including an empty column, is written as 0.
QString sexo(Registro& r) { return r.texto(QStringLiteral("SEXO")) == QLatin1String("F") ? QStringLiteral("1") : QStringLiteral("0"); }
QString inicioAtividades(Registro& r) { return dataCadastro(r, "DATA"); }

// Checks used by both third-party layouts. The first text follows prefixoTela on the screen, the
// second stands alone in the report.
constexpr Verificacao kCpfCnpj{" - CPF/CNPJ Inválido", "CPF/CNPJ Inválido"};
constexpr Verificacao kLogradouro{" - LOGRADOURO Inválido", "LOGRADOURO Inválido"};
constexpr Verificacao kCep{" - CEP Inválido", "CEP Inválido"};
constexpr Verificacao kUf{" - UF Inválida", "UF Inválida"};
constexpr Verificacao kEmail{" - EMAIL Inválido", "EMAIL Inválido"};
constexpr Verificacao kMunicipal{" - INSC. MUNICIPAL Inválido", "INSC. MUNICIPAL Inválido"};
constexpr Verificacao kIbge{" - CÓDIGO DO IBGE Inválido", "CÓDIGO DO IBGE Inválido"};

// Records of 613 characters, the same length and TRC mark as layoutFornecedor, because both kinds
// go into one file. The table is built on the first call and reused; widening a field means moving
// the start of every field after it, or preparar refuses it.
const Layout& layoutCliente() {
    static const Layout l = preparar(
        {{fixo(1, QStringLiteral("TRC")), brancos(4, 7), funcao(11, 1, "TIPO", tipoPessoa),
          documento(12, 14, "CPF", kCpfCnpj), texto(26, 60, "NOME"), funcao(86, 20, "APELIDO", apelidoCliente),
          brancos(106, 10), texto(116, 60, "ENDERECO", kLogradouro), fixo(176, QStringLiteral("SN        ")),
          texto(186, 20, "COMPLEMENTO"), funcao(206, 9, "CEP", cep, kCep),
          // the log's spelling differs from the screen's here, as the receiving side's reports expect
          texto(215, 30, "BAIRRO", {" - BAIRRO Inválido", "BAIRROInválido"}),
          texto(245, 30, "CIDADE", {" - MUNICIPIO Inválido", "MUNICÍPIO Inválido"}), texto(275, 2, "UF", kUf),
          funcao(277, 8, "NASCIMENTO", nascimento, {" - DATA DE NASCIMENTO Inválida", "DATA DE NASCIMENTO Inválida"}),
          funcao(285, 5, "TELEFONE1", dddTelefone), funcao(290, 10, "TELEFONE1", telefone), brancos(300, 15),
          texto(315, 50, "EMAIL", kEmail),
          // the fields this layout leaves blank are checked all the same, so every
          // record reports them: the receiving program's registration needs them
          brancos(365, 60, {" - HOME-PAGE Inválido", "HOME-PAGE Inválido"}),
          funcao(425, 20, "RG", inscricaoCliente, {" - INSC. ESTADUAL Inválido", "INSC.ESTADUAL Inválido"}),
          brancos(445, 20, kMunicipal), texto(465, 10, "CNAE"),
          funcao(475, 18, "RG", rg, {" - RG / NÚMERO - Inválido", "RG / NÚMERO - Inválido"}),
          funcao(493, 5, "RG_ORGAO", rgOrgao, {" - RG / ORGÃO EMISSOR - Inválido", "RG / ORGÃO EMISSOR - Inválido"}),
          funcao(498, 2, "RG_ESTADO", rgEstado,
                 {" - RG / ESTADO DO EMISSOR - Inválido", "RG / ESTADO DO EMISSOR - Inválido"}),
          funcao(500, 8, "RG_EMISSAO", rgEmissao,
                 {" - RG / DATA DE EMISSÃO - Inválida", "RG / DATA DE EMISSÃO - Inválida"}),
          funcao(508, 1, "SEXO", sexo), fixo(509, QStringLiteral("1058")), texto(513, 5, "IBGE", kIbge),
          brancos(518, 86), texto(604, 10, "COD_MUNICIPIO_IBGE")}},
        613);
    return l;
}

// Keeps the client layout's columns but fills some differently: 277 holds the start of activities
// instead of the birth date, 300 to 314 the fax, 365 the home page and 425 the digits of IE. The
// identity block and the CNAE, 465 to 508, are blank.
const Layout& layoutFornecedor() {
    static const Layout l = preparar(
        {{fixo(1, QStringLiteral("TRC")), brancos(4, 7), funcao(11, 1, "TIPO", tipoPessoa),
          documento(12, 14, "CNPJ", kCpfCnpj), texto(26, 60, "NOME"),
          texto(86, 20, "FANTASIA", {" - APELIDO Inválido", "APELIDO Inválido"}),
          brancos(106, 10, {" - TIPO DE LOGRADOURO Inválido", "TIPO LOGRADOURO Inválido"}),
          texto(116, 60, "ENDERECO", kLogradouro), fixo(176, QStringLiteral("SN        ")),
          texto(186, 20, "COMPLEMENTO"), funcao(206, 9, "CEP", cep, kCep),
          texto(215, 30, "BAIRRO", {" - BAIRRO Inválido", "BAIRRO Inválido"}),
          texto(245, 30, "CIDADE", {" - MUNICIPIO Inválido", "MUNICIPIO Inválido"}), texto(275, 2, "UF", kUf),
          funcao(277, 8, "DATA", inicioAtividades,
                 {" - INICIO DAS ATIVIDADES Inválida", "INICIO DAS ATIVIDADES Inválida"}),
          funcao(285, 5, "TELEFONE1", dddTelefone), funcao(290, 10, "TELEFONE1", telefone),
          funcao(300, 5, "FAX", dddFax), funcao(305, 10, "FAX", fax), texto(315, 50, "EMAIL", kEmail),
          texto(365, 60, "HOMEPAGE", {" - HOMEPAGE Inválido", "HOMEPAGE Inválido"}),
          digitos(425, 20, "IE", {" - INSC. ESTADUAL Inválida", "INSC. ESTADUAL Inválida"}),
          brancos(445, 20, kMunicipal), brancos(465, 44), fixo(509, QStringLiteral("1058")),
          texto(513, 5, "IBGE", kIbge), brancos(518, 86), texto(604, 10, "COD_MUNICIPIO_IBGE")}},
        613);
    return l;
}

void identificarTerceiro(Registro& r, const char* tabela) {
    // Shared by both halves of the file, so `tabela` is what tells a client from a supplier in the
    // report. A screen line reads " => 15-NAME - CEP Inválido".
    r.tabela = QString::fromUtf8(tabela);
    r.codigo = r.texto(QStringLiteral("CODIGO"));
    r.nome = r.texto(QStringLiteral("NOME"));
    r.prefixoTela = QStringLiteral(" => ") + r.codigo + QLatin1Char('-') + r.nome;
}

// Invoices ----------------------------------------------------------------------

// The invoice number's characters, which a field too short for them cuts (and reports).
QString numero(Registro& r) { return r.texto(QStringLiteral("NUMERO")); }
// Returns plain digits; the field adds the zeros. The value 7 becomes 07 in purchase invoices
// (width 2) and 0007 in sales invoices (width 4).
QString integracao(Registro& r) { return QString::number(r.q.inteiro(QStringLiteral("INTEGRACAO"))); }
// The three invoice dates use the six-character form and the rules of dataDocumento: NULL passes
// as a blank, the zero date is reported.
QString lancamento(Registro& r) { return dataDocumento(r, "DATA_LANCAMENTO", FormatoData::DDMMAA); }
QString emissao(Registro& r) { return dataDocumento(r, "DATA_EMISSAO", FormatoData::DDMMAA); }
QString saida(Registro& r) { return dataDocumento(r, "DATA_SAIDA", FormatoData::DDMMAA); }
QString cfop(Registro& r) { return r.texto(QStringLiteral("CFOP")); }
// "V" gives 0; any other operation, or none, gives 1.
QString operacao(Registro& r) { return r.texto(QStringLiteral("OPERACAO")) == QLatin1String("V") ? QStringLiteral("0") : QStringLiteral("1"); }
// The flag is 1 only for the situation "C"; cancelled invoices are thus exported and marked, not
// left out.
QString cancelada(Registro& r) { return r.texto(QStringLiteral("SITUACAO_A")) == QLatin1String("C") ? QStringLiteral("1") : QStringLiteral("0"); }

// Records of 1099 characters. BASE_ICMS fills two fields, at 66 and 141, so a negative or
// oversized base is reported twice for the same invoice.
const Layout& layoutNotaEntrada() {
    // Despite its name this is nine zeros and a blank, ten characters; three of them fill 879 to
    // 908.
    const QString noves = QStringLiteral("000000000 ");
    static const Layout l = preparar(
        {{brancos(1, 4), documento(5, 14, "CNPJ"),
          funcao(19, 6, "DATA_LANCAMENTO", lancamento,
                 {"-30/12/1899 - DATA DE LANÇAMENTO Inválida", "DATA DE LANÇAMENTO Inválida"}),
          funcao(25, 6, "DATA_EMISSAO", emissao, {"-30/12/1899 - DATA DE EMISSÃO Inválida", "DATA DE EMISSÃO Inválida"}),
          zeradoFuncao(31, 6, "NUMERO", numero), texto(37, 3, "ESPECIE"), texto(40, 3, "SERIE"), brancos(43, 9),
          valor(52, 14, "TOTAL_PRODUTOS"), valor(66, 14, "BASE_ICMS"), valor(80, 14, "VALOR_ICMS"),
          valor(94, 14, "ICMS_ISENTO"), valor(108, 14, "ICMS_OUTRAS"), zeros(122, 14), zeros(136, 5),
          valor(141, 14, "BASE_ICMS"), valor(155, 14, "IPI"), zeros(169, 14, 3), valor(211, 14, "TOTAL_NOTA"),
          fixo(225, QStringLiteral("0")), zeradoFuncao(226, 2, "INTEGRACAO", integracao), fixo(228, QStringLiteral(" 00")),
          zeros(231, 12, 4), brancos(279, 220), texto(499, 18, "IE"), texto(517, 2, "UF"), fixo(519, QStringLiteral("1")),
          brancos(520, 5), zeros(525, 14), brancos(539, 6), zeros(545, 14), brancos(559, 5), zeros(564, 14),
          brancos(578, 5), zeros(583, 14, 2), brancos(611, 13), funcao(624, 4, "CFOP", cfop),
          texto(628, 10, "COD_MUNICIPIO_IBGE"), brancos(638, 141), fixo(779, QStringLiteral("000 ")), brancos(783, 2),
          zeros(785, 14, 2), fixo(813, QStringLiteral("00000 ")), brancos(819, 7), valor(826, 14, "FRETE"),
          valor(840, 14, "SEGURO"), valor(854, 14, "OUTRAS"), brancos(868, 5), fixo(873, QStringLiteral("0")),
          brancos(874, 5), fixo(879, noves.repeated(3)), brancos(909, 24), zeros(933, 14, 2), zeros(961, 8),
          zeros(969, 14), brancos(983, 117)}},
        1099);
    return l;
}

// Records of 1500 characters. NUMERO is written at 7 and again at 13, so a number longer than six
// characters gives two cut reports; BASE_CALCULO and OUTRAS_DESPESAS also appear twice each.
const Layout& layoutNotaSaida() {
    static const Layout l = [] {
        // Here the CFOP is right-aligned and zero-filled and its cut is reported, unlike in
        // purchase invoices, where it is plain left-aligned text.
        Campo cf = zeradoFuncao(734, 4, "CFOP", cfop);
        return preparar(
            {{fixo(1, QStringLiteral("NF ")), texto(4, 3, "SERIE_NF"), zeradoFuncao(7, 6, "NUMERO", numero),
              zeradoFuncao(13, 6, "NUMERO", numero), brancos(19, 1),
              funcao(20, 6, "DATA_SAIDA", saida, {"-30/12/1899 - DATA DE SAIDA Inválida", "DATA DE SAIDA Inválida"}),
              brancos(26, 8), valor(34, 14, "TOTAL_NOTA"), valor(48, 14, "VALOR_PRODUTOS"),
              valor(62, 14, "BASE_CALCULO"), valor(76, 14, "VALOR_ICMS"), valor(90, 14, "VALOR_ISENTO_ICMS"),
              valor(104, 14, "OUTRAS_DESPESAS"), valor(118, 14, "BASE_CALCULO"), valor(132, 14, "VALOR_TOTAL_IPI"),
              zeros(146, 14, 3), valor(188, 5, "ALIQUOTA_ICMS"), brancos(193, 5), zeros(198, 14, 4),
              documento(254, 14, "CPF"), brancos(268, 5), texto(273, 2, "UF"), texto(275, 10, "COD_MUNICIPIO_IBGE"),
              brancos(285, 284), funcao(569, 1, "OPERACAO", operacao), valor(570, 14, "OS_TOTAL_GERAL"),
              brancos(584, 150), cf, fixo(738, QStringLiteral("00 00 ")), brancos(744, 136),
              zeradoFuncao(880, 4, "INTEGRACAO", integracao), brancos(884, 2), fixo(886, QStringLiteral("0000000000")),
              zeros(896, 14, 2), fixo(924, QStringLiteral("00000 ")), funcao(930, 1, "SITUACAO_A", cancelada),
              brancos(931, 5), valor(936, 14, "FRETE"), valor(950, 14, "SEGURO"), valor(964, 14, "OUTRAS_DESPESAS"),
              brancos(978, 5), fixo(983, QStringLiteral("0")), brancos(984, 5),
              fixo(989, QStringLiteral("000000000 ").repeated(4)), fixo(1029, QStringLiteral("0000 ")),
              brancos(1034, 118), zeros(1152, 5), zeros(1157, 14, 2), brancos(1185, 67), zeros(1252, 14),
              brancos(1266, 75), zeros(1341, 14), zeros(1355, 8), zeros(1363, 14), brancos(1377, 124)}},
            1500);
    }();
    return l;
}

// `codigoPessoa` names the column with the person's code, CODFORNECEDOR or CODCLIENTE, so one
// function serves both kinds of invoice. The invoice number takes the place of the code, of which
// the report keeps six characters.
void identificarNota(Registro& r, const QString& tabela, const char* codigoPessoa) {
    r.tabela = tabela;
    r.codigo = r.texto(QStringLiteral("NUMERO"));
    r.nome = r.texto(QString::fromLatin1(codigoPessoa)) + QLatin1Char('-') + r.texto(QStringLiteral("NOME"));
    r.prefixoTela = QStringLiteral(" => Nota Fiscal : ") + r.codigo;
}

// Bills and Z reductions --------------------------------------------------------

QString escrituracao(Registro& r) { return dataDocumento(r, "DATA_EMISSAO", FormatoData::DDMMAAAA); }
QString vencimento(Registro& r) { return dataDocumento(r, "DATA_VENCIMENTO", FormatoData::DDMMAAAA); }
QString notaFatura(Registro& r) { return r.texto(QStringLiteral("NOTAFISCAL")); }
// Applies the letter rule of Fonte::Documento in a function, because this field is zero-filled on
// the left and the ready-made source pads with blanks.
QString cnpjFatura(Registro& r) {
    const QString t = r.texto(QStringLiteral("CNPJ"));
    if (std::any_of(t.begin(), t.end(), [](QChar ch) { return ch.isLetter(); })) {
        r.aviso(QStringLiteral("CNPJ = %1 tem letras e o campo só aceita dígitos").arg(t));
        return {};
    }
    return core::somenteNumero(t);
}
// The gross value only when above zero; its sign is this field's own check.
QString valorBruto(Registro& r) {
    // VALOR goes into the record twice. For -50 this field, at 100, is written as zeros and
    // reported, while the one at 170 gets the amount without its sign and stays silent.
    const core::Moeda v = r.q.moeda(QStringLiteral("VALOR"));
    // The verdict is set by hand because the text of zeros is not blank and would pass the
    // presence test.
    r.estado = v > core::Moeda{} ? Registro::Estado::Valido : Registro::Estado::Invalido;
    if (r.estado == Registro::Estado::Invalido)
        return core::FormataValorProsoft(core::Moeda{}, 14);
    try {
        return core::FormataValorProsoft(v, 14);
    } catch (const core::ErroConversao&) {
        // The verdict stays Valido here, so an amount that is too large is reported for its size
        // and not also as an invalid gross value.
        r.aviso(QStringLiteral("VALOR = %1 não cabe em 14 posições, gravado zerado").arg(textoValor(v.toDouble())));
        return core::FormataValorProsoft(core::Moeda{}, 14);
    }
}

// Records of 303 characters, the last being the fixed "S" at 303.
const Layout& layoutFaturas() {
    static const Layout l = [] {
        Campo valorSemSinal = valor(170, 14, "VALOR");
        // Avoids a second report of the same negative VALOR, which valorBruto has already flagged
        // at 100.
        valorSemSinal.sinalConferido = true;
        return preparar(
            {{fixo(1, QStringLiteral("01")), zeradoFuncao(3, 14, "CNPJ", cnpjFatura), texto(17, 2, "UF"),
              texto(19, 20, "IE"), texto(39, 6, "SERIE"), brancos(45, 6), zeradoFuncao(51, 10, "NOTAFISCAL", notaFatura),
              fixo(61, QStringLiteral("00 ")),
              funcao(64, 8, "DATA_EMISSAO", escrituracao, {" - DATA DE ESCRITURAÇÃO Inválida", "DATA DE ESCRITURAÇÃO Inválida"}),
              texto(72, 20, "DOCUMENTO", {" - NÚMERO DA DUPLICATA Inválido", "NÚMERO DA DUPLICATA Inválido"}),
              funcao(92, 8, "DATA_VENCIMENTO", vencimento, {" - DATA DE VENCIMENTO Inválida", "DATA DE VENCIMENTO Inválida"}),
              funcao(100, 14, "VALOR", valorBruto, {" - VALOR BRUTO DA FATURA Inválido", "VALOR BRUTO DA FATURA Inválido"}),
              zeros(114, 14, 4), valorSemSinal, brancos(184, 8), zeros(192, 14), brancos(206, 16),
              valor(222, 14, "VALORPAGO"), zeros(236, 11), zeros(247, 14), zeros(261, 11), zeros(272, 14),
              zeros(286, 11), zeros(297, 6), fixo(303, QStringLiteral("S"))}},
            303);
    }();
    return l;
}

QString diaReducao(Registro& r) { return dataDocumento(r, "DATA_EMISSAO", FormatoData::AAAAMMDD); }
// The equipment number and the counters are read as integers, so the stored formatting is lost and
// the field decides the fitting: the order number is zero-filled to three, the counters are padded
// after.
QString ordem(Registro& r) { return QString::number(r.q.inteiro(QStringLiteral("NRO_ORDEM_EQP"))); }
QString contadorInicio(Registro& r) { return QString::number(r.q.inteiro(QStringLiteral("NRO_CONTADOR_INICIO"))); }
QString contadorFim(Registro& r) { return QString::number(r.q.inteiro(QStringLiteral("NRO_CONTADOR_FIM"))); }
QString contadorZ(Registro& r) { return QString::number(r.q.inteiro(QStringLiteral("NRO_CONTADOR_Z"))); }
QString reinicio(Registro& r) { return QString::number(r.q.inteiro(QStringLiteral("CONTADOR_REINICIO"))); }

// A counter: the integer on the left, blanks after it.
Campo contador(int inicio, const char* coluna, Funcao f) {
    // The value 42 is written as "42" and four blanks. A counter of seven digits does not fit and
    // is reported through `numero`.
    Campo c = funcao(inicio, 6, coluna, f);
    c.numero = true;
    return c;
}

// Records of 7145 characters, built from parts because the groups of five columns sit between
// fixed stretches: 389 to 423, 459 to 528 and 599 to 668. The order of the parts given to preparar
// is the order in the record.
const Layout& layoutReducaoZ() {
    static const Layout l = [] {
        std::vector<Campo> a{funcao(1, 8, "DATA_EMISSAO", diaReducao), fixo(9, QStringLiteral("0")),
                             zeradoFuncao(10, 3, "NRO_ORDEM_EQP", ordem), brancos(13, 20), texto(33, 20, "NRO_SERIE_EQP"),
                             contador(53, "NRO_CONTADOR_INICIO", contadorInicio),
                             contador(59, "NRO_CONTADOR_FIM", contadorFim), brancos(65, 54),
                             contador(119, "NRO_CONTADOR_Z", contadorZ), brancos(125, 30),
                             contador(155, "CONTADOR_REINICIO", reinicio), brancos(161, 12),
                             valor(173, 17, "TOTAL_INICIO_DIA"), valor(190, 17, "TOTAL_FINAL_DIA"),
                             valor(207, 14, "TOTAL_DIA"), valor(221, 14, "CANCELAMENTO"), valor(235, 14, "DESCONTO"),
                             zeros(249, 14, 3), valor(291, 14, "SUBSTITUICAO_TRIBUTARIA"), valor(305, 14, "ISENTO"),
                             valor(319, 14, "NAO_INCIDENCIA"), zeros(333, 14, 3), brancos(375, 14)};
        std::vector<Campo> b{zeros(424, 7, 3), brancos(445, 14)};
        std::vector<Campo> c{zeros(529, 14, 3), brancos(571, 28)};
        std::vector<Campo> d{zeros(669, 14, 3), brancos(711, 58), zeros(769, 7, 7), brancos(818, 9)};
        // Five blocks of 140 characters, each 98 of zeros and 42 of blanks, start at 827, 967,
        // 1107, 1247 and 1387.
        int pos = 827;
        for (int i = 0; i < 5; ++i) {
            d.push_back(zeros(pos, 14, 7));
            d.push_back(brancos(pos + 98, 42));
            pos += 140;
        }
        // The blanks of the fifth block would start at 1485. They are replaced by one longer
        // stretch from there to the end: 1485 + 5661 - 1 = 7145.
        d.pop_back();
        d.push_back(brancos(1485, 5661));
        return preparar({a, cincoValores(389, 7, "ALIQUOTA"), b, cincoValores(459, 14, "VALOR_TPARCIAL"), c,
                         cincoValores(599, 14, "BASE"), d},
                        7145);
    }();
    return l;
}

}  // namespace

// Writes two queries into one file, clients first and then suppliers, through the same receiver.
// Clients are chosen by DATA_CADASTRO and suppliers by DATA; CODIGO after NOME keeps the order
// fixed among equal names.
QStringList registrosTerceiros(db::Conexao& conexao, const QDate& inicio, const QDate& fim, LogExportacao& log,
                               const SaidaRegistro& saida) {
    log.linha(QStringLiteral("Exportando Cadastro de Clientes..."), CorLog::Verde);
    QStringList r = escrever(
        conexao,
        {QStringLiteral("CODIGO, NOME, APELIDO, TIPO, CPF, ENDERECO, COMPLEMENTO, CEP, BAIRRO, CIDADE, UF, NASCIMENTO, "
                        "TELEFONE1, EMAIL, RG, RG_ORGAO, RG_ESTADO, cast(RG_EMISSAO as date) as RG_EMISSAO, SEXO, CNAE, IBGE, COD_MUNICIPIO_IBGE"),
         QStringLiteral("c000007"), filtroPeriodo("DATA_CADASTRO"), QStringLiteral("NOME, CODIGO")},
        inicio, fim, log, layoutCliente(), [](Registro& reg) { identificarTerceiro(reg, "CLIENTES"); }, saida);
    // The second query has its own total, so the bar is reset between the two.
    if (log.progresso)
        log.progresso(0, 0);
    log.linha(QStringLiteral("Exportando Cadastro de Fornecedores..."), CorLog::Verde);
    // With a receiver both lists are empty and this adds nothing; without one it joins the
    // suppliers after the clients.
    r += escrever(conexao,
                  {QStringLiteral("CODIGO, NOME, FANTASIA, TIPO, CNPJ, ENDERECO, COMPLEMENTO, CEP, BAIRRO, CIDADE, UF, cast(DATA as date) as DATA, "
                                  "TELEFONE1, FAX, EMAIL, HOMEPAGE, IE, IBGE, COD_MUNICIPIO_IBGE"),
                   QStringLiteral("c000009"), filtroPeriodo("DATA"), QStringLiteral("NOME, CODIGO")},
                  inicio, fim, log, layoutFornecedor(), [](Registro& reg) { identificarTerceiro(reg, "FORNECEDOR"); }, saida);
    return r;
}

// The period runs on the entry date, not the issue date. The join is an inner one, so an invoice
// appears only if its supplier exists in c000009, which provides the document, IE and state
// fields.
QStringList registrosNotasEntrada(db::Conexao& conexao, const QDate& inicio, const QDate& fim, LogExportacao& log,
                                  const SaidaRegistro& saida) {
    log.linha(QStringLiteral("Exportando Cadastro de Nota Fiscal de Entrada..."), CorLog::Verde);
    return escrever(
        conexao,
        {QStringLiteral("n.NUMERO, n.CODFORNECEDOR, n.ESPECIE, n.SERIE, n.CFOP, cast(n.DATA_EMISSAO as date) as DATA_EMISSAO, "
                        "cast(n.DATA_LANCAMENTO as date) as DATA_LANCAMENTO, "
                        "n.TOTAL_PRODUTOS, n.BASE_ICMS, n.VALOR_ICMS, n.ICMS_ISENTO, n.ICMS_OUTRAS, n.IPI, n.TOTAL_NOTA, "
                        "n.FRETE, n.SEGURO, n.OUTRAS, n.INTEGRACAO, f.NOME, f.CNPJ, f.IE, f.UF, f.COD_MUNICIPIO_IBGE"),
         QStringLiteral("c000087 n join c000009 f on f.CODIGO = n.CODFORNECEDOR"), filtroPeriodo("n.DATA_LANCAMENTO"),
         QStringLiteral("n.DATA_LANCAMENTO, n.CODIGO")},
        inicio, fim, log, layoutNotaEntrada(),
        [](Registro& r) { identificarNota(r, QStringLiteral("NOTA DE ENTRADA"), "CODFORNECEDOR"); }, saida);
}

// The period runs on n.DATA while the record shows DATA_SAIDA, so the written date can lie outside
// the period or be blank. The join needs the client's row in c000007.
QStringList registrosNotasSaida(db::Conexao& conexao, const QDate& inicio, const QDate& fim, LogExportacao& log,
                                const SaidaRegistro& saida) {
    log.linha(QStringLiteral("Exportando Cadastro de Nota Fiscal de Saida..."), CorLog::Verde);
    return escrever(
        conexao,
        {QStringLiteral("n.NUMERO, n.SERIE_NF, n.CODCLIENTE, n.CFOP, cast(n.DATA_SAIDA as date) as DATA_SAIDA, n.TOTAL_NOTA, n.VALOR_PRODUTOS, "
                        "n.BASE_CALCULO, n.VALOR_ICMS, n.VALOR_ISENTO_ICMS, n.OUTRAS_DESPESAS, n.VALOR_TOTAL_IPI, "
                        "n.ALIQUOTA_ICMS, n.OS_TOTAL_GERAL, n.FRETE, n.SEGURO, n.OPERACAO, n.SITUACAO_A, n.INTEGRACAO, "
                        "c.NOME, c.CPF, c.UF, c.COD_MUNICIPIO_IBGE"),
         QStringLiteral("c000061 n join c000007 c on c.CODIGO = n.CODCLIENTE"), filtroPeriodo("n.DATA"),
         QStringLiteral("n.NUMERO, n.CODIGO")},
        inicio, fim, log, layoutNotaSaida(),
        [](Registro& r) { identificarNota(r, QStringLiteral("NOTA DE SAIDA"), "CODCLIENTE"); }, saida);
}

// The period appears twice in this query. Inside the grouped purchases it only saves work: the
// join demands that the entry date equal the bill's issue date, so purchases outside the period
// could not match anyway.
QStringList registrosFaturas(db::Conexao& conexao, const QDate& inicio, const QDate& fim, LogExportacao& log,
                             const SaidaRegistro& saida) {
    log.linha(QStringLiteral("Exportando Cadastro de Faturas..."), CorLog::Verde);
    // The bill belongs to the purchase with its number and supplier entered on
    // its issue day; a second such purchase must not repeat the bill.
    return escrever(
        conexao,
        {QStringLiteral("p.NOTAFISCAL, cast(p.DATA_EMISSAO as date) as DATA_EMISSAO, "
                        "cast(p.DATA_VENCIMENTO as date) as DATA_VENCIMENTO, p.DOCUMENTO, p.VALOR, p.VALORPAGO, n.SERIE, "
                        "f.NOME, f.CNPJ, f.IE, f.UF"),
         QStringLiteral("c000046 p join (select NUMERO, CODFORNECEDOR, DATA_LANCAMENTO, min(SERIE) as SERIE "
                        "from c000087 where") + filtroPeriodo("DATA_LANCAMENTO") +
             QStringLiteral("group by NUMERO, CODFORNECEDOR, DATA_LANCAMENTO) n on n.NUMERO = p.NOTAFISCAL and "
                            "n.CODFORNECEDOR = p.CODFORNECEDOR and n.DATA_LANCAMENTO = p.DATA_EMISSAO "
                            "join c000009 f on f.CODIGO = p.CODFORNECEDOR"),
         filtroPeriodo("p.DATA_EMISSAO"), QStringLiteral("p.DATA_EMISSAO, p.CODIGO")},
        inicio, fim, log, layoutFaturas(), [](Registro& r) {
            // The report shows the invoice number as the code and the supplier as the name; bills
            // of one invoice therefore share the same identification.
            r.tabela = QStringLiteral("FATURAS");
            r.codigo = r.texto(QStringLiteral("NOTAFISCAL"));
            r.nome = r.texto(QStringLiteral("NOME"));
            r.prefixoTela = QStringLiteral(" => ") + r.codigo + QLatin1Char('-') + r.nome;
        },
        saida);
}

QStringList registrosReducaoZ(db::Conexao& conexao, const QDate& inicio, const QDate& fim, LogExportacao& log,
                              const SaidaRegistro& saida) {
    log.linha(QStringLiteral("Exportando Redução Z..."), CorLog::Verde);
    QString colunas = QStringLiteral(
        "cast(DATA_EMISSAO as date) as DATA_EMISSAO, NRO_ORDEM_EQP, NRO_SERIE_EQP, NRO_CONTADOR_INICIO, NRO_CONTADOR_FIM, NRO_CONTADOR_Z, "
        "CONTADOR_REINICIO, TOTAL_INICIO_DIA, TOTAL_FINAL_DIA, TOTAL_DIA, CANCELAMENTO, DESCONTO, "
        "SUBSTITUICAO_TRIBUTARIA, ISENTO, NAO_INCIDENCIA");
    // Adds fifteen columns; for 2 they are ALIQUOTA02, VALOR_TPARCIAL02 and BASE02. The names and
    // the count must match the three cincoValores groups of layoutReducaoZ.
    for (int i = 1; i <= 5; ++i)
        colunas += QStringLiteral(", ALIQUOTA0%1, VALOR_TPARCIAL0%1, BASE0%1").arg(i);
    return escrever(conexao,
                    {colunas, QStringLiteral("sintegra_reg60"), filtroPeriodo("DATA_EMISSAO"),
                     QStringLiteral("DATA_EMISSAO, NRO_SERIE_EQP, COD_SINTEGRA_R60")},
                    inicio, fim, log, layoutReducaoZ(), [](Registro& r) {
                        r.tabela = QStringLiteral("REDUÇÃO Z");
                        r.codigo = QString::number(r.q.inteiro(QStringLiteral("NRO_ORDEM_EQP")));
                        // A Z reduction has no person, so its name is the equipment's serial
                        // number and the day, enough to find the row.
                        r.nome = r.texto(QStringLiteral("NRO_SERIE_EQP")) + QLatin1Char(' ') +
                                 r.q.data(QStringLiteral("DATA_EMISSAO")).toString(QStringLiteral("dd/MM/yyyy"));
                        r.prefixoTela = QStringLiteral(" => Redução Z : ") + r.nome;
                    },
                    saida);
}

std::pair<QDate, QDate> mesAnterior(const QDate& hoje) {
    // Going to day 1 before stepping back avoids month lengths and year ends: 15/01/2024 gives
    // 01/12/2023.
    const QDate primeiro = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
    // The last day is the one before the next month's first, so February 2024 ends on 29.
    return {primeiro, primeiro.addMonths(1).addDays(-1)};
}

QString caminhoExportacao(const QString& prefixo, const QString& arquivo) {
    // Only the prefix is trimmed, and no separator is added between it and the file name.
    return platform::mapearCaminho(prefixo.trimmed() + arquivo);
}

// Writes the records as `produzir` delivers them, so the file is never whole in memory. The target
// is replaced only by commit(): if a write fails or `produzir` throws, the previous file stays as
// it was.
qsizetype gravarArquivoExportacao(const QString& arquivo, const std::function<void(const SaidaRegistro&)>& produzir) {
    const QFileInfo info(arquivo);
    // Checked first to name the missing folder in the message, before any query runs.
    if (!info.absoluteDir().exists())
        throw core::Erro(QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(arquivo) +
                         QStringLiteral(": a pasta não existe."));
    QSaveFile f(arquivo);
    // Without a temporary file in the folder the open must fail; writing straight to the target
    // would give up the guarantee that an interrupted export leaves the old file intact.
    f.setDirectWriteFallback(false);
    // A failed open is not raised here: `produzir` still runs, its records are ignored, and the
    // error comes after it.
    bool ok = f.open(QIODevice::WriteOnly);
    QByteArray linha;
    qsizetype gravados = 0;
    produzir([&](const QString& registro) {
        if (!ok)
            return;
        linha.clear();
        // Windows-1252 uses one byte per character, so the positions of the layout are also byte
        // positions; in UTF-8 an accented letter would push the rest of the line.
        core::anexarWindows1252(linha, registro);
        linha += "\r\n";
        // A short write counts as a failure; from then on the records that follow are skipped.
        ok = f.write(linha) == linha.size();
        ++gravados;
    });
    // commit() is tried only if every write succeeded. Reaching the return below therefore means
    // that `gravados` records are in the final file.
    if (!ok || !f.commit())
        throw core::Erro(QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(arquivo) +
                         QStringLiteral(": ") + f.errorString());
    return gravados;
}

void gravarArquivoExportacao(const QString& arquivo, const QStringList& registros) {
    // Same path as the streamed form, with the list as its source, so encoding, line ends and
    // replacement of the file are identical.
    gravarArquivoExportacao(arquivo, [&](const SaidaRegistro& saida) {
        for (const QString& r : registros)
            saida(r);
    });
}

platform::Modelo layoutInconsistencias() {
    // The same text as the shipped rel/F000193.xml, compiled in.
    QFile f(QStringLiteral(":/rel/F000193.xml"));
    // Raised as a report error, which exportarContabil handles apart from the export errors, since
    // the files are already written by then.
    if (!f.open(QIODevice::ReadOnly))
        throw platform::ErroRelatorio(QStringLiteral("Layout do log de inconsistências indisponível."));
    return platform::lerModelo(f.readAll());
}

platform::Documento montarInconsistencias(db::Conexao& conexao, const std::vector<Inconsistencia>& linhas) {
    // layoutInconsistencias is passed as a function, not called here; it is the source of the
    // built-in layout named by LayoutProprio.
    const platform::Modelo modelo = platform::abrirModelo(QStringLiteral("rel\\F000193.fr3"),
                                                          platform::SemModelo::LayoutProprio, layoutInconsistencias);
    platform::Dataset log;
    log.nome = QStringLiteral("fslog");
    // The widths repeat the cuts made in LogExportacao::inconsistencia; changing one side alone
    // would cut again or leave unused room.
    log.definir({{QStringLiteral("tabela"), platform::TipoCampo::Texto, 40},
                 {QStringLiteral("codigo"), platform::TipoCampo::Texto, 6},
                 {QStringLiteral("nome"), platform::TipoCampo::Texto, 50},
                 {QStringLiteral("log"), platform::TipoCampo::Texto, 250}});
    for (const Inconsistencia& i : linhas) {
        const int n = log.novaLinha();
        log.gravar(n, QStringLiteral("tabela"), i.tabela);
        log.gravar(n, QStringLiteral("codigo"), i.codigo);
        log.gravar(n, QStringLiteral("nome"), i.nome);
        log.gravar(n, QStringLiteral("log"), i.log);
    }
    platform::Dados dados;
    // The rows are moved, so `log` must not be used after this line.
    dados.definir(std::move(log));
    dados.definir(core::datasetEmitente(conexao));
    return platform::montar(modelo, dados);
}

// Runs the whole export: refuses bad options, writes the five files in order, then shows the
// report. Recusada means nothing was touched, Falhou that a file could not be produced, and
// Concluida that all files are in place, even if the report could not be built.
FimExportacao exportarContabil(db::Conexao& conexao, const OpcoesExportacao& opcoes, LogExportacao& log,
                               const std::function<void(const platform::Documento&)>& mostrarRelatorio) {
    const QString titulo = QStringLiteral("Exportação de Dados");
    const core::DataDigitada inicio = core::lerDataDigitada(opcoes.dataInicial);
    const core::DataDigitada fim = core::lerDataDigitada(opcoes.dataFinal);
    QString recusa;
    // The order matters: the dates are compared only once both are known to be valid. An equal
    // first and last day is accepted as a period of one day.
    if (inicio.estado != core::DataDigitada::Valida)
        recusa = QStringLiteral("Data inicial inválida!");
    else if (fim.estado != core::DataDigitada::Valida)
        recusa = QStringLiteral("Data final inválida!");
    else if (fim.data < inicio.data)
        recusa = QStringLiteral("A data final é anterior à data inicial!");
    else if (opcoes.prefixo.trimmed().isEmpty())
        recusa = QStringLiteral("Informe o caminho dos arquivos!");
    // A refusal returns before the log is cleared, so what the previous run left there stays.
    if (!recusa.isEmpty()) {
        core::dialogos().aviso(titulo, recusa);
        return FimExportacao::Recusada;
    }
    // A function rather than a value, so the closing line gets the time at the end and not the
    // time of the start.
    const auto agora = [] { return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); };
    // a failed run shows no report: the next run starts from an empty log, so nothing is ever shown twice
    log.limpar();
    log.linha(QStringLiteral("Exportação de Dados iniciada em ") + agora(), CorLog::Azul);
    using Escritor = QStringList (*)(db::Conexao&, const QDate&, const QDate&, LogExportacao&, const SaidaRegistro&);
    // This is the order of writing and so also of the inconsistencies in the report. The names are
    // held by address, which works because the constants outlive the call.
    const std::pair<const QString*, Escritor> arquivos[] = {
        {&kArquivoTerceiros, registrosTerceiros}, {&kArquivoNotaEntrada, registrosNotasEntrada},
        {&kArquivoNotaSaida, registrosNotasSaida}, {&kArquivoFaturas, registrosFaturas},
        {&kArquivoReducaoZ, registrosReducaoZ}};
    try {
        for (const auto& [nome, escritor] : arquivos) {
            if (log.progresso)
                log.progresso(0, 0);
            // Each file is committed before the next one starts. If the third fails, the first two
            // are already replaced and the third keeps its former content.
            gravarArquivoExportacao(caminhoExportacao(opcoes.prefixo, *nome), [&](const SaidaRegistro& saida) {
                escritor(conexao, inicio.data, fim.data, log, saida);
            });
            if (log.limparTela)
                log.limparTela();
            if (log.progresso)
                log.progresso(0, 0);
        }
    } catch (const core::Erro& e) {
        log.limpar();
        core::dialogos().erro(titulo, e.texto());
        return FimExportacao::Falhou;
    } catch (const db::Erro& e) {
        log.limpar();
        core::dialogos().erro(titulo, e.texto());
        return FimExportacao::Falhou;
    }
    // Tested after all five files, so one report covers the whole run; with no inconsistencies no
    // report is built.
    if (!log.inconsistencias().empty()) {
        try {
            const platform::Documento doc = montarInconsistencias(conexao, log.inconsistencias());
            if (mostrarRelatorio)
                mostrarRelatorio(doc);
        } catch (const platform::ErroRelatorio& e) {
            // A report that cannot be built shows its error but does not change the result.
            core::dialogos().erro(titulo, e.texto());
        }
        // Done whether or not the report was shown, and before the closing line, so that line
        // remains in the log.
        log.limpar();
    }
    log.linha(QStringLiteral("Exportação Concluída com Sucesso em ") + agora(), CorLog::Azul);
    return FimExportacao::Concluida;
}

}  // namespace sped
