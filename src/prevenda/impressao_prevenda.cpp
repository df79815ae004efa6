/*
 * Turns a pre-sale into printed output along two paths: raw printer bytes for the 96-column forms
 * and a template document for the A4 page. For the forms, the client's lines are settled by
 * clienteDaImpressao, montarFormularioPrevenda has Folha append header, items, padding and totals
 * to one buffer, and the finished bytes go to the port. For A4, dadosPrevendaA4 gathers the
 * datasets that montarPrevendaA4 merges into its template. The forms print the items the caller
 * passes in, while the A4 path reads them again from the database and saves a work row through
 * ConexaoLocal.
 */
#include "prevenda/impressao_prevenda.h"

#include "core/codigo_pagina.h"
#include "core/numeros.h"
#include "core/texto.h"
#include "platform/impressora_bruta.h"

namespace prevenda {

using core::Moeda;

namespace {

// Matched as exact text in both client functions; any other value is treated as a registration
// code.
const QString kSemCliente = QStringLiteral("S/CLIE");

QString texto(db::Consulta& q, const char* coluna) { return q.texto(QString::fromLatin1(coluna)); }

}  // namespace

// The table is asked first, so a row registered under the reserved code wins over the blank
// record, which is only the fallback for a query without rows.
std::optional<ClienteOrcamento> lerClienteOrcamento(db::Conexao& conexao, const QString& codcliente) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME, CPF, ENDERECO, APELIDO, BAIRRO, CIDADE, UF, CEP, "
                                           "COMPLEMENTO, TELEFONE1, CELULAR, RG from c000007 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codcliente);
    if (!q.proxima()) {
        if (codcliente == kSemCliente) {
            ClienteOrcamento c;
            c.CODIGO = kSemCliente;
            return c;
        }
        return std::nullopt;
    }
    ClienteOrcamento c;
    c.CODIGO = texto(q, "CODIGO");
    c.NOME = texto(q, "NOME");
    c.CPF = texto(q, "CPF");
    c.ENDERECO = texto(q, "ENDERECO");
    c.APELIDO = texto(q, "APELIDO");
    c.BAIRRO = texto(q, "BAIRRO");
    c.CIDADE = texto(q, "CIDADE");
    c.UF = texto(q, "UF");
    c.CEP = texto(q, "CEP");
    c.COMPLEMENTO = texto(q, "COMPLEMENTO");
    c.TELEFONE1 = texto(q, "TELEFONE1");
    c.CELULAR = texto(q, "CELULAR");
    c.RG = texto(q, "RG");
    return c;
}

// The registration is queried even when the desk's record exists, because the mobile and second
// phone are taken from it and not from registro.
ClienteImpressao clienteDaImpressao(db::Conexao& conexao, const QString& codcliente,
                                    const std::optional<ClienteOrcamento>& registro) {
    ClienteImpressao c;
    if (codcliente == kSemCliente) {
        c.codigo = kSemCliente;
        c.nome = QStringLiteral("CLIENTE ESPECIAL");
        return c;
    }
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, CPF, RG, "
                                           "TELEFONE1, CELULAR, TELEFONE2 from c000007 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codcliente);
    const bool cadastrado = q.proxima();
    // Gives an empty text when the query found no row, so no column is read without one. It reads
    // the row q stands on, so q must not move while it is in use.
    auto cadastro = [&](const char* coluna) { return cadastrado ? texto(q, coluna) : QString(); };
    // Both slashes stay even when the numbers are empty: a first phone 3333 with no others prints
    // as "3333//".
    const QString outros = QLatin1Char('/') + cadastro("CELULAR") + QLatin1Char('/') + cadastro("TELEFONE2");
    if (registro) {
        // Filled by position in the order of the ClienteImpressao fields. All of them are QString,
        // so a swapped pair would compile and print under the wrong caption.
        c = {registro->CODIGO, registro->NOME, registro->ENDERECO, registro->BAIRRO, registro->CIDADE,
             registro->UF,     registro->CEP,  registro->TELEFONE1 + outros, registro->CPF, registro->RG};
    } else {
        c = {cadastro("CODIGO"), cadastro("NOME"), cadastro("ENDERECO"), cadastro("BAIRRO"),
             cadastro("CIDADE"), cadastro("UF"),   cadastro("CEP"),      cadastro("TELEFONE1") + outros,
             cadastro("CPF"),    cadastro("RG")};
    }
    return c;
}

namespace {

// Each of these three sequences sets pitch, condensed, strike and width together, so a piece of a
// line can switch to one without knowing which was active before.
const QByteArray W("\x1B\x4D\x0F\x1B\x47\x0E", 6);  // 12 cpi, condensed, double strike, double width
const QByteArray R("\x1B\x4D\x12\x1B\x48\x14", 6);  // 12 cpi, all of those off
const QByteArray B("\x1B\x4D\x12\x1B\x47\x14", 6);  // 12 cpi, double strike on

// Fields fitted by texto_justifica hold the printer's bytes as Windows-1252 characters.
QByteArray E(const QString& t, int n) {
    // Fitting comes before the conversion: Windows-1252 uses one byte per character, so n
    // characters still take n columns when a name has accents.
    return core::paraWindows1252(core::texto_justifica(t, n, QStringLiteral(" "), QStringLiteral("E")));
}
QByteArray D(const QString& t, int n) {
    return core::paraWindows1252(core::texto_justifica(t, n, QStringLiteral(" "), QStringLiteral("D")));
}
// Fills with zeros instead of spaces, for the six-character codes of pre-sale, client and product.
QByteArray E0(const QString& t, int n) {
    return core::paraWindows1252(core::texto_justifica(t, n, QStringLiteral("0"), QStringLiteral("E")));
}
// The literal goes out byte for byte with no code page conversion, so captions passed here have to
// stay plain ASCII.
QByteArray L(const char* t) { return QByteArray(t); }

// Builds the form in memory: each method appends its lines to s_, so the order of calls is the
// order on paper. It keeps references to the pre-sale, client and format, which must outlive it.
class Folha {
public:
    // Only the time is copied, cut to its first five characters: 14:05:09 is kept as 14:05.
    Folha(const Prevenda& p, const ClienteImpressao& c, const FormatoPrevenda& f, const QTime& hora)
        : p_(p), c_(c), f_(f), hora_(hora.toString(QStringLiteral("hh:mm:ss")).left(5)) {}

    // Called without bytes it gives an empty line, which the padding and the paper feeds depend
    // on.
    void linha(const QByteArray& bytes = {}) { s_.controle(bytes).linha(); }
    QByteArray valor(const Moeda& v) const { return E(core::textoMascara(v, f_.mascaraValor), 10); }
    QByteArray tracos() const { return R + QByteArray(96, '-'); }

    // Takes eight lines of paper. A line added or removed here shifts everything below it on each
    // page of continuous paper.
    void cabecalho() {
        linha(W + D(f_.fantasia, 15) + R + ' ' + D(f_.telefone, 13) + R + L(" ORCAMENTO: ") + B + E0(p_.CODIGO, 6) +
              R + L("  DATA: ") + E(p_.DATA.date().toString(QStringLiteral("dd/MM/yyyy")), 10) + ' ' + E(hora_, 5) +
              L(" VD: ") + D(p_.vendedor, 16));
        linha(tracos());
        linha(R + L("Cliente...: ") + W + E0(c_.codigo, 6) + ' ' + D(c_.nome, 32));
        linha(R + L("Endereco..: ") + D(c_.endereco + QLatin1Char(' ') + c_.bairro, 39) + L("  ") +
              D(c_.cidade + QLatin1Char('/') + c_.uf + QStringLiteral("  CEP: ") + c_.cep, 39));
        linha(R + L("Telefones.: ") + D(c_.telefones, 20) + L(" CPF/CNPJ: ") + D(c_.cpf, 25) + L("RG/IE: ") +
              D(c_.rg, 20));
        linha(tracos());
        linha(R + L("CODIGO PRODUTO                                               QTDE UN  X   UNITARIO =    "
                    "TOTAL-R$"));
        linha(tracos());
    }

    // The fields fill the 96 columns of the dashed rule: 6+1+45+2 for code and name, 11+1+2+4 for
    // quantity and unit, 10+4+10 for the prices. Changing one width needs the same change in the
    // caption line of cabecalho.
    void item(const ItemPrevenda& i) {
        linha(R + E0(i.CODPRODUTO, 6) + ' ' + D(i.PRODUTO, 45) + L("  ") +
              E(core::textoMascara(Moeda::deDouble(i.QTDE), f_.mascaraQtde), 11) + ' ' + D(i.UNIDADE, 2) + L("  X ") +
              valor(i.UNITARIO) + L(" =  ") + valor(i.TOTAL));
    }

    // Closes a full page in place of the totals. Its nine lines, seven of them empty, carry the
    // paper on to where the next cabecalho starts.
    void continua() {
        linha(tracos());
        linha(R + QByteArray(60, ' ') + L("**** Continua na proxima pagina ****"));
        for (int k = 0; k < 7; ++k)
            linha();
    }

    void totais() {
        linha(tracos());
        linha(R + L("SUBTOTAL: ") + valor(p_.SUBTOTAL) + L("      DESCONTO: ") + valor(p_.DESCONTO) +
              L("     ACRESCIMO: ") + valor(p_.ACRESCIMO) + L("      TOTAL: ") + valor(p_.TOTAL));
        linha(tracos());
        linha();
        linha(R + QByteArray(63, ' ') + L("----------- Assinatura ----------"));
    }

    core::TextoImpressora s_;

private:
    const Prevenda& p_;
    const ClienteImpressao& c_;
    const FormatoPrevenda& f_;
    QString hora_;
};

}  // namespace

// Each copy repeats the whole form in the same buffer, page count starting again from zero.
// Without items a copy is still one page, made of header, empty item lines and totals.
QByteArray montarFormularioPrevenda(FormularioPrevenda modelo, const Prevenda& p,
                                    const std::vector<ItemPrevenda>& itens, const ClienteImpressao& cliente,
                                    const FormatoPrevenda& formato, int copias, const QTime& hora) {
    const int porPagina = modelo == FormularioPrevenda::Razao ? 16 : 40;
    Folha f(p, cliente, formato, hora);
    for (int copia = 0; copia < copias; ++copia) {
        f.cabecalho();
        int naPagina = 0;
        for (const ItemPrevenda& i : itens) {
            f.item(i);
            // a full page is closed even after the last item: the totals go on a page of their own
            if (++naPagina == porPagina) {
                f.continua();
                f.cabecalho();
                naPagina = 0;
            }
        }
        // Fills the unused item lines so the totals land at the same height on each form. With
        // Razao, 20 items leave 4 on the second page and 12 empty lines here; exactly 16 items
        // leave a second page of 16 empty lines.
        for (; naPagina < porPagina; ++naPagina)
            f.linha();
        f.totais();
        if (modelo == FormularioPrevenda::Razao) {
            for (int k = 0; k < 3; ++k)
                f.linha();
        } else {
            f.linha(QByteArray(1, '\x0C'));
        }
    }
    return f.s_.bytes();
}

// The whole form is built before the port is touched, so a failure while building sends nothing to
// the printer.
void imprimirFormularioPrevenda(const QString& porta, FormularioPrevenda modelo, const Prevenda& p,
                                const std::vector<ItemPrevenda>& itens, const ClienteImpressao& cliente,
                                const FormatoPrevenda& formato, int copias, const QTime& hora) {
    platform::imprimirBruto(porta, montarFormularioPrevenda(modelo, p, itens, cliente, formato, copias, hora));
}

platform::Dados dadosPrevendaA4(db::Conexao& conexao, db::Conexao& ConexaoLocal, const Prevenda& p,
                                const ClienteOrcamento& registro, const FormatoPrevenda& formato) {
    platform::Dados d;
    {
        // Left joins keep the pre-sale's row when its client or seller is not registered; the
        // names are then null.
        db::Consulta q(conexao, QStringLiteral(
            "select v.CODIGO, v.DATA, c.NOME as cliente, v.TOTAL, f.NOME as vendedor, v.RETIRADO, v.CODVENDEDOR, "
            "v.CODCAIXA, v.CODCLIENTE, v.OBS, v.MEIO_DINHEIRO, v.MEIO_CHEQUEAV, v.MEIO_CHEQUEAP, v.MEIO_CARTAOCRED, "
            "v.MEIO_CARTAODEB, v.MEIO_CREDIARIO, v.SUBTOTAL, v.DESCONTO, v.ACRESCIMO, v.CUPOM_FISCAL, "
            "v.NUMERO_CUPOM_FISCAL, v.TIPO, v.MEIO_CONVENIO from c000074 v left join c000007 c on c.CODIGO = "
            "v.CODCLIENTE left join c000008 f on f.CODIGO = v.CODVENDEDOR where v.CODIGO = :C"));
        q.param(QStringLiteral("C"), p.CODIGO);
        d.definir(core::datasetDeConsulta(QStringLiteral("fsprevenda"), q));
    }
    int itens = 0;
    {
        // The product join is a left one too, so an item whose product row is gone is still listed
        // and still counts towards the item total used below.
        db::Consulta q(conexao, QStringLiteral(
            "select i.CODIGO, i.CODNOTA, i.CODPRODUTO, i.UNITARIO, i.TOTAL, i.ICMS, i.IPI, i.CFOP, i.DATA, "
            "i.NUMERONOTA, i.CODCLIENTE, i.DESCONTO, i.ACRESCIMO, i.MOVIMENTO, i.CODVENDEDOR, i.CODGRADE, i.SERIAL, "
            "i.UNIDADE, i.QTDE, i.VALOR_ICMS, i.ICMS_REDUZIDO, i.BASE_CALCULO, i.VALOR_IPI, i.SITUACAO, "
            "p.PRODUTO as produto, p.CODBARRA as codbarra, p.CST as cst, p.ALIQUOTA as aliquota from c000075 i "
            "left join c000025 p on p.CODIGO = i.CODPRODUTO where i.NUMERONOTA = :N and i.DATA = :D order by "
            "i.CODIGO"));
        q.param(QStringLiteral("N"), p.CODIGO).param(QStringLiteral("D"), p.DATA);
        platform::Dataset ds = core::datasetDeConsulta(QStringLiteral("fsitemprevenda"), q);
        // Counted before the dataset is moved into d, since ds cannot be relied on afterwards.
        itens = int(ds.linhas.size());
        d.definir(std::move(ds));
    }
    {
        // Built from registro and not from a query, so that the desk's corrections reach the page.
        platform::Dataset c;
        c.nome = QStringLiteral("fsorcamento_cliente");
        c.definir({{QStringLiteral("NOME"), platform::TipoCampo::Texto, 80},
                   {QStringLiteral("CODIGO"), platform::TipoCampo::Texto, 6},
                   {QStringLiteral("CPF"), platform::TipoCampo::Texto, 18},
                   {QStringLiteral("ENDERECO"), platform::TipoCampo::Texto, 80},
                   {QStringLiteral("APELIDO"), platform::TipoCampo::Texto, 50},
                   {QStringLiteral("BAIRRO"), platform::TipoCampo::Texto, 30},
                   {QStringLiteral("CIDADE"), platform::TipoCampo::Texto, 40},
                   {QStringLiteral("UF"), platform::TipoCampo::Texto, 2},
                   {QStringLiteral("CEP"), platform::TipoCampo::Texto, 10},
                   {QStringLiteral("COMPLEMENTO"), platform::TipoCampo::Texto, 40},
                   {QStringLiteral("TELEFONE1"), platform::TipoCampo::Texto, 20},
                   {QStringLiteral("CELULAR"), platform::TipoCampo::Texto, 20},
                   {QStringLiteral("RG"), platform::TipoCampo::Texto, 25}});
        const int r = c.novaLinha();
        // Pairs each column with the address of its field in registro. The names must match the
        // columns defined above, as gravar finds the column by name.
        const std::pair<const char*, const QString*> campos[] = {
            {"NOME", &registro.NOME},     {"CODIGO", &registro.CODIGO},   {"CPF", &registro.CPF},
            {"ENDERECO", &registro.ENDERECO}, {"APELIDO", &registro.APELIDO}, {"BAIRRO", &registro.BAIRRO},
            {"CIDADE", &registro.CIDADE}, {"UF", &registro.UF},           {"CEP", &registro.CEP},
            {"COMPLEMENTO", &registro.COMPLEMENTO}, {"TELEFONE1", &registro.TELEFONE1},
            {"CELULAR", &registro.CELULAR}, {"RG", &registro.RG}};
        for (const auto& [campo, valor] : campos)
            c.gravar(r, QString::fromLatin1(campo), *valor);
        d.definir(std::move(c));
    }
    // Reads the whole work row, changes one entry and saves it back, so the other lines keep their
    // content. The index counts from 0, so entry 7 is LINHA8; 28 items give "1" and 29 give "2".
    core::LinhaRelatorio linha = core::lerLinhaRelatorio(ConexaoLocal);
    linha.LINHA[7] = itens <= 28 ? QStringLiteral("1") : QStringLiteral("2");
    core::gravarLinhaRelatorio(ConexaoLocal, linha);
    d.definir(core::datasetRelatorio(linha));
    d.definir(core::datasetEmitente(conexao));
    core::definirMascaras(d, formato.mascaraValor, formato.mascaraQtde);
    return d;
}

// The template is opened before the data are gathered, so if opening it raises an error the work
// row has not been touched.
platform::Documento montarPrevendaA4(db::Conexao& conexao, db::Conexao& ConexaoLocal, const Prevenda& p,
                                     const ClienteOrcamento& registro, const FormatoPrevenda& formato) {
    const platform::Modelo modelo =
        platform::abrirModelo(QStringLiteral("rel\\f000131.fr3"), platform::SemModelo::Erro);
    return platform::montar(modelo, dadosPrevendaA4(conexao, ConexaoLocal, p, registro, formato));
}

}  // namespace prevenda
