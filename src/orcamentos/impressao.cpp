/*
 * Turns a quote into print in three layouts: ESC/P bytes for a continuous form, ESC/P bytes for a
 * roll, and a report document built on a template. lerDadosImpressao runs first and gathers the
 * quote, the seller's name and the client that every layout takes. The two printer layouts go
 * through Folha, which appends line after line to one buffer and needs no database. The report
 * path instead queries the quote's tables again by code, and takes the names, the observations and
 * the item count from the data already gathered.
 */
#include "orcamentos/impressao.h"

#include "core/codigo_pagina.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/texto.h"

namespace orcamentos {

// A quote that cannot be opened ends in a Recusa, but a seller code without a row only leaves
// vendedor empty, so the quote still prints.
DadosImpressao lerDadosImpressao(db::Conexao& conexao, const QString& codigo) {
    std::optional<Orcamento> o = Orcamento::abrir(conexao, codigo);
    if (!o)
        throw Recusa(QStringLiteral("Registro não encontrado!"), QStringLiteral("Erro!"), true);
    // The quote is moved out of o here, so everything below must read it through d.orcamento.
    DadosImpressao d{std::move(*o), {}, {}};
    db::Consulta q(conexao, QStringLiteral("select NOME from c000008 where CODIGO = :C"));
    q.param(QStringLiteral("C"), d.orcamento.cabecalho.CODVENDEDOR);
    if (q.proxima())
        d.vendedor = q.texto(QStringLiteral("NOME"));
    d.cliente = prevenda::clienteDaImpressao(conexao, d.orcamento.cabecalho.CODCLIENTE, std::nullopt);
    return d;
}

QString portaImpressoraOrcamento(db::Conexao& conexao) {
    // not one of the settings screen's fields, so read from the row itself
    db::Consulta q(conexao, QStringLiteral("select first 1 ORCAMENTO_PORTA_IMPRESSORA from c000001"));
    // Without a row in the table the answer is an empty string, not a refusal.
    return q.proxima() ? q.texto(QStringLiteral("ORCAMENTO_PORTA_IMPRESSORA")) : QString();
}

// Only 0 to 3 may reach the cast; a stored value such as 4 or -1 gives nullopt, so the caller has
// to handle a setting that names no model.
std::optional<ModeloImpressao> modeloDaConfiguracao(int tipoNota) {
    if (tipoNota < 0 || tipoNota > 3)
        return std::nullopt;
    return ModeloImpressao(tipoNota);
}

namespace {

// ESC/P runs: ESC M is 12 characters per inch, SI/DC2 condensed on/off,
// ESC G/ESC H double strike on/off, SO/DC4 double width on/off.
const QByteArray kLargo("\x1B\x4D\x0F\x1B\x47\x0E", 6);
// Each of these runs sets condensed, double strike and double width together, on or off, so any
// run can follow any other without inheriting its style. A new run must set all three as well.
const QByteArray kNormal("\x1B\x4D\x12\x1B\x48\x14", 6);
const QByteArray kNegrito("\x1B\x4D\x12\x1B\x47\x14", 6);
const QByteArray kCondensado("\x1B\x4D\x0F\x1B\x48\x14", 6);
// The roll's runs leave out ESC M and so keep the pitch the printer already has; they still set
// the other three attributes each time.
const QByteArray kQ("\x0F\x1B\x48\x14", 4);              // the roll's condensed lines
const QByteArray kTituloBobina("\x12\x1B\x47\x14", 4);
const QByteArray kOrcamentoBobina("\x12\x1B\x48\x0E", 4);

// Fitted fields hold the printer's bytes as Windows-1252 characters (ç is
// 0x87), so they go out byte for byte; the other texts keep their accents.
QByteArray campo(const QString& t, int n, const char* tipo, const char* enchimento = " ") {
    return core::paraWindows1252(
        core::texto_justifica(t, n, QString::fromLatin1(enchimento), QString::fromLatin1(tipo)));
}
// R and Z pass the same side to texto_justifica and differ only in the filling, blanks for amounts
// and dates, zeros for codes and counters.
QByteArray R(const QString& t, int n) { return campo(t, n, "E"); }
QByteArray L(const QString& t, int n) { return campo(t, n, "D"); }
QByteArray Z(const QString& t, int n) { return campo(t, n, "E", "0"); }
QByteArray C(const QString& t, int n) { return campo(t, n, "C"); }
QByteArray T(const QString& t) { return core::paraWindows1252(t); }
// Literals go out byte for byte with no conversion, so they must stay plain ASCII, hence
// "Endereco" without its cedilla. Text with accents has to take the QString overload.
QByteArray T(const char* t) { return QByteArray(t); }

// An invalid date gives an empty string, which the fitted fields then fill with blanks.
QString data(const QDateTime& d) { return d.date().toString(QStringLiteral("dd/MM/yyyy")); }

// Builds the printer's bytes for both layouts. It keeps references to the data and the format, so
// both must outlive it; the time is cut once to hours and minutes ("14:07:33" becomes "14:07") and
// is the same on every page and copy.
class Folha {
public:
    Folha(const DadosImpressao& d, const FormatoImpressao& f, const QTime& hora)
        : d_(d), f_(f), hora_(hora.toString(QStringLiteral("hh:mm:ss")).left(5)) {}

    void linha(const QByteArray& bytes = {}) { s_.controle(bytes).linha(); }
    QString valor(const Moeda& v) const { return core::textoMascara(v, f_.mascaraValor); }
    // The quantity goes through Moeda because textoMascara formats that type; it therefore prints
    // with no more precision than Moeda holds.
    QString qtde(double q) const { return core::textoMascara(Moeda::deDouble(q), f_.mascaraQtde); }
    const QByteArray& bytes() const { return s_.bytes(); }

    // ---- continuous form, 96 columns ----

    QByteArray tracos() const { return kNormal + QByteArray(96, '-'); }

    // Repeated at the top of each page, always eight lines. The page length counts on that number,
    // so a line added here moves everything below it.
    void cabecalho() {
        const CabecalhoOrcamento& o = d_.orcamento.cabecalho;
        const prevenda::ClienteImpressao& c = d_.cliente;
        linha(kLargo + L(f_.fantasia, 15) + kNormal + ' ' + L(f_.telefone, 13) + kNormal + T(" ORCAMENTO: ") +
              kNegrito + Z(o.CODIGO, 6) + kNormal + T("  DATA: ") + R(data(o.DATA), 10) + ' ' + R(hora_, 5) +
              T(" VD: ") + L(d_.vendedor, 16));
        linha(tracos());
        linha(kNormal + T("Cliente...: ") + kLargo + Z(c.codigo, 6) + ' ' + L(c.nome, 32));
        linha(kNormal + T("Endereco..: ") + L(c.endereco + QLatin1Char(' ') + c.bairro, 39) + T("  ") +
              L(c.cidade + QLatin1Char('/') + c.uf + QStringLiteral("  CEP: ") + c.cep, 39));
        linha(kNormal + T("Telefones.: ") + L(c.telefones, 20) + T(" CPF/CNPJ: ") + L(c.cpf, 25) + T("RG/IE: ") +
              L(c.rg, 20));
        linha(tracos());
        linha(kNormal + T("CODIGO PRODUTO                                               QTDE UN  X   UNITARIO =    "
                          "TOTAL-R$"));
        linha(tracos());
    }

    // The widths add up to the 96 columns of the dashes: 6+1+45+2+11+1+2+4+10+4+10. Widening one
    // field means narrowing another, and the heading text in cabecalho has to follow.
    void item(const ItemOrcamento& i) {
        linha(kNormal + Z(i.CODPRODUTO, 6) + ' ' + L(i.PRODUTO, 45) + T("  ") + R(qtde(i.QTDE), 11) + ' ' +
              L(i.UNIDADE, 2) + T("  X ") + R(valor(i.UNITARIO), 10) + T(" =  ") + R(valor(i.TOTAL), 10));
    }

    // Closes a full page without totals. Blank lines, not a form feed, lead to the next header, so
    // their count belongs to the page's line count.
    void continua() {
        linha(tracos());
        linha(kNormal + QByteArray(60, ' ') + T("**** Continua na proxima pagina ****"));
        for (int k = 0; k < 7; ++k)
            linha();
    }

    // Ten lines of totals, observations, instalments and signature, then the form feed that ends
    // the copy.
    void rodape() {
        const CabecalhoOrcamento& o = d_.orcamento.cabecalho;
        linha(tracos());
        linha(kNormal + T("SUBTOTAL: ") + R(valor(o.SUBTOTAL), 10) + T("      DESCONTO: ") + R(valor(o.DESCONTO), 10) +
              T("     ACRESCIMO: ") + R(valor(o.ACRESCIMO), 10) + T("      TOTAL: ") + R(valor(o.TOTAL), 10));
        linha(tracos());
        linha(kNormal + T("Observacoes: ") + L(o.OBS[0], 60));
        // The 13 blanks match the length of "Observacoes: ", so the other three lines start under
        // the first.
        for (int k = 1; k < 4; ++k)
            linha(kNormal + QByteArray(13, ' ') + L(o.OBS[k], 60));
        // the payment line holds the first six instalments; later ones are on the A4 page and the roll
        QByteArray pagamento = kCondensado + L(QStringLiteral("COND. DE PAGAMENTO: "), 25) + T("  ");
        for (size_t k = 0; k < d_.orcamento.plano.size() && k < 6; ++k) {
            const Parcela& p = d_.orcamento.plano[k];
            // Amounts are not padded here, so the line's length varies: each instalment takes 17
            // characters plus its amount.
            pagamento += T(data(p.VENCIMENTO) + QStringLiteral(" -> ") + valor(p.VALOR) + QStringLiteral(" | "));
        }
        linha(pagamento);
        linha();
        linha(kNormal + QByteArray(63, ' ') + T("----------- Assinatura ----------"));
        linha(QByteArray(1, '\x0C'));
    }

    // ---- roll, 48 columns ----

    void q(const QByteArray& bytes = {}) { linha(kQ + bytes); }
    void tracosBobina() { q(QByteArray(48, '-')); }

    // The roll has no pages: items and instalments run on for as long as the quote needs, in a
    // single copy.
    void bobina() {
        const CabecalhoOrcamento& o = d_.orcamento.cabecalho;
        const prevenda::ClienteImpressao& c = d_.cliente;
        linha(kTituloBobina + C(f_.fantasia, 52));
        q(C(f_.endereco, 52));
        q(C(f_.cidade + QStringLiteral(" - CEP ") + f_.cep, 52));
        q(C(QStringLiteral("Telefone: ") + f_.telefone, 52));
        tracosBobina();
        q(T("No. ") + Z(o.CODIGO, 6) + T("  Emis: ") + R(data(o.DATA), 10) + ' ' + R(hora_, 5) + T("  Vd: ") +
          L(d_.vendedor, 11));
        linha(kOrcamentoBobina + T("    O R C A M E N T O"));
        tracosBobina();
        q(T("Cliente...: ") + Z(c.codigo, 6) + ' ' + L(c.nome, 32));
        q(T("Endereco..: ") + L(c.endereco + QLatin1Char(' ') + c.bairro, 39));
        q(T("Cid/UF/CEP: ") + L(c.cidade + QLatin1Char('/') + c.uf + QStringLiteral("  ") + c.cep, 39));
        q(T("Tefones...: ") + L(c.telefones, 39));
        q(T("CPF/CNPJ..: ") + L(c.cpf, 39));
        q(T("RG/IE.....: ") + L(c.rg, 39));
        tracosBobina();
        q(T("P R O D U T O   QTDE.  X  UNITARIO  =  VLR.TOTAL"));
        tracosBobina();
        // Each item takes two lines of 48 columns, the first for code and name (6+1+40+1), the
        // second for the figures (7+10+1+2+5+8+4+11).
        for (const ItemOrcamento& i : d_.orcamento.itens) {
            q(Z(i.CODPRODUTO, 6) + ' ' + L(i.PRODUTO, 40) + ' ');
            q(QByteArray(7, ' ') + R(qtde(i.QTDE), 10) + ' ' + L(i.UNIDADE, 2) + T("   X ") + R(valor(i.UNITARIO), 8) +
              T("  = ") + R(valor(i.TOTAL), 11));
        }
        tracosBobina();
        q(T("OBSERVACOES             | SUBTOTAL  |") + R(valor(o.SUBTOTAL), 11));
        // Observations and totals share the lines: 24 columns of text, 13 of label and 11 of
        // amount make 48. The observations get 24 columns here against 60 on the continuous form.
        q(L(o.OBS[0], 24) + T("| DESCONTO  |") + R(valor(o.DESCONTO), 11));
        q(L(o.OBS[1], 24) + T("| ACRESCIMO |") + R(valor(o.ACRESCIMO), 11));
        q(L(o.OBS[2], 24) + T("|----------------------"));
        q(L(o.OBS[3], 24) + T("| T O T A L |") + R(valor(o.TOTAL), 11));
        tracosBobina();
        q(T("                COND. DE PAGAMENTO              "));
        tracosBobina();
        q(T("No.  Vencimento          Tipo           Valor-R$"));
        tracosBobina();
        // Instalments are numbered by their position in the plan, from 001, not by a number stored
        // with them.
        int n = 0;
        for (const Parcela& p : d_.orcamento.plano)
            q(Z(QString::number(++n), 3) + T("  ") + L(data(p.VENCIMENTO), 10) + T("   ") + QByteArray(6, ' ') + ' ' +
              L(p.TIPO, 11) + ' ' + R(valor(p.VALOR), 11));
        tracosBobina();
        for (int k = 0; k < 3; ++k)
            q();
        q(T("         ------------------------------------   "));
        q(T("                      Assinatura"));
        // Feeds the paper past the signature by the configured number of lines; zero or less feeds
        // nothing.
        for (int k = 0; k < f_.subirPapel; ++k)
            q();
    }

private:
    core::TextoImpressora s_;
    const DadosImpressao& d_;
    const FormatoImpressao& f_;
    QString hora_;
};

// With 8 header lines and 10 footer lines, a closing page has 58 lines before its form feed.
constexpr int kItensPorPagina = 40;

}  // namespace

// All copies go into one buffer, one after the other; a count of zero or less returns no bytes.
QByteArray montarFormularioContinuo(const DadosImpressao& d, const FormatoImpressao& f, int copias,
                                    const QTime& hora) {
    Folha folha(d, f, hora);
    for (int copia = 0; copia < copias; ++copia) {
        folha.cabecalho();
        int naPagina = 0;
        for (const ItemOrcamento& i : d.orcamento.itens) {
            folha.item(i);
            // a full page is closed even after the last item: the totals go on a page of their own
            if (++naPagina == kItensPorPagina) {
                folha.continua();
                folha.cabecalho();
                naPagina = 0;
            }
        }
        // Blank lines stand in for the missing items, so the footer always starts on the same
        // line. With 45 items the second page holds 5 items and 35 blanks; with exactly 40 it
        // holds 40 blanks.
        for (; naPagina < kItensPorPagina; ++naPagina)
            folha.linha();
        folha.rodape();
    }
    return folha.bytes();
}

QByteArray montarBobina(const DadosImpressao& d, const FormatoImpressao& f, const QTime& hora) {
    Folha folha(d, f, hora);
    folha.bobina();
    return folha.bytes();
}

// The dataset names and the selected column names are what a template refers to, so renaming one
// here breaks the fields bound to it.
platform::Dados dadosOrcamentoA4(db::Conexao& conexao, db::Conexao& ConexaoLocal, const DadosImpressao& d,
                                 const FormatoImpressao& f, bool gravarLinha) {
    const QString& codigo = d.orcamento.cabecalho.CODIGO;
    platform::Dados dados;
    {
        // The left joins keep the quote's row when its client or seller no longer exists; those
        // names are then null.
        db::Consulta q(conexao, QStringLiteral(
            "select o.CODIGO, o.DATA, o.CODCLIENTE, o.CODVENDEDOR, o.SUBTOTAL, o.DESCONTO, o.ACRESCIMO, o.TOTAL, "
            "o.OBS1, o.OBS2, o.OBS3, o.OBS4, c.NOME as cliente, v.NOME as vendedor from c000056 o left join c000007 "
            "c on c.CODIGO = o.CODCLIENTE left join c000008 v on v.CODIGO = o.CODVENDEDOR where o.CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo);
        dados.definir(core::datasetDeConsulta(QStringLiteral("fsorcamento"), q));
    }
    {
        db::Consulta q(conexao, QStringLiteral(
            "select CODIGO, NOME, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CIDADE, UF, CEP, TELEFONE1, TELEFONE2, "
            "CELULAR, CPF, RG, EMAIL from c000007 where CODIGO = :C"));
        q.param(QStringLiteral("C"), d.orcamento.cabecalho.CODCLIENTE);
        dados.definir(core::datasetDeConsulta(QStringLiteral("fsorcamento_cliente"), q));
    }
    {
        db::Consulta q(conexao, QStringLiteral(
            "select CODORCAMENTO, ITEM, CODPRODUTO, CODBARRA, PRODUTO, UNIDADE, NUMERACAO, QTDE, UNITARIO, "
            "DESCONTO, ACRESCIMO, TOTAL from c000057 where CODORCAMENTO = :C order by ITEM"));
        q.param(QStringLiteral("C"), codigo);
        dados.definir(core::datasetDeConsulta(QStringLiteral("fsorcamento_produto"), q));
    }
    {
        db::Consulta q(conexao, QStringLiteral(
            "select CODORCAMENTO, PRESTACAO, VALOR, DOCUMENTO, TIPO, VENCIMENTO from c000060 where CODORCAMENTO = "
            ":C order by PRESTACAO"));
        q.param(QStringLiteral("C"), codigo);
        dados.definir(core::datasetDeConsulta(QStringLiteral("fsorcamento_receber"), q));
    }
    // The stored line is read first and then partly overwritten, so entries not set below, such as
    // LINHA[6], keep their stored value.
    core::LinhaRelatorio linha = core::lerLinhaRelatorio(ConexaoLocal);
    linha.LINHA[0] = d.vendedor;
    linha.LINHA[1] = d.cliente.nome;
    for (int k = 0; k < 4; ++k)
        linha.LINHA[2 + k] = d.orcamento.cabecalho.OBS[k];
    // Up to 28 items give "1", 29 or more give "2".
    linha.LINHA[7] = d.orcamento.itens.size() < 29 ? QStringLiteral("1") : QStringLiteral("2");
    // Without gravarLinha the local table stays as it was, yet the report still gets the new
    // values, since its dataset is built from linha itself.
    if (gravarLinha)
        core::gravarLinhaRelatorio(ConexaoLocal, linha);
    dados.definir(core::datasetRelatorio(linha));
    dados.definir(core::datasetEmitente(conexao));
    core::definirMascaras(dados, f.mascaraValor, f.mascaraQtde);
    return dados;
}

// gravarLinha is left to its declared default. The template is opened with the RelatorioVazio
// choice for the case where its file is absent.
platform::Documento montarOrcamentoA4(db::Conexao& conexao, db::Conexao& ConexaoLocal, const DadosImpressao& d,
                                      const FormatoImpressao& f) {
    const platform::Modelo modelo =
        platform::abrirModelo(QStringLiteral("rel\\f000069.fr3"), platform::SemModelo::RelatorioVazio);
    return platform::montar(modelo, dadosOrcamentoA4(conexao, ConexaoLocal, d, f));
}

}  // namespace orcamentos
