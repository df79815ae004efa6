/*
 * Turns the lines of a sale or of a later delivery into a delivery guide, prints it, and keeps
 * track of what each client still has to receive. Guide lines come from the sale's items, from the
 * open balances of c000115 or from a single product; the conferir functions then bring typed
 * quantities into range and recompute the balance. Printing goes one of two ways: montarGuia
 * builds raw printer bytes for the roll and the forms, while dadosGuiaPagina gathers the datasets
 * that montarGuiaPagina lays out. Sold and delivered quantities are summed over the rows of
 * c000115, so the way gravarEntregaAvulsa fills a row decides what listarEntregas shows
 * afterwards.
 */
#include "vendas/entrega.h"

#include "core/codigo_pagina.h"
#include "core/codigos.h"
#include "core/postagem.h"
#include "core/texto.h"
#include "platform/impressora_bruta.h"
#include "platform/mascara.h"
#include "vendas/inicio.h"

#include <algorithm>

namespace vendas {

std::vector<LinhaGuia> linhasGuia(const std::vector<ItemGuia>& itens) {
    std::vector<LinhaGuia> r;
    for (const ItemGuia& i : itens) {
        // Zero and negative quantities never reach the guide, so a sale made only of such items
        // gives an empty vector.
        if (i.qtde <= 0)
            continue;
        LinhaGuia l;
        l.item = i.item;
        l.codigo = i.codigo;
        l.produto = i.produto;
        l.unidade = i.unidade;
        // Everything is taken as leaving now: 5 sold gives 5 delivered, and qtdeSaldo keeps its
        // default of 0, which is the matching balance.
        l.qtdeVendida = l.qtdeEntregue = i.qtde;
        r.push_back(l);
    }
    // The comparison is on text, so it follows the numeric order only while the item numbers have
    // the same width: "010" sorts after "009", but "10" would sort before "9". Lines with equal
    // numbers keep the order they came in.
    std::stable_sort(r.begin(), r.end(), [](const LinhaGuia& a, const LinhaGuia& b) { return a.item < b.item; });
    return r;
}

void conferirEntregueGuia(LinhaGuia& l) {
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds are reversed. With 5 sold, a typed 8 becomes 5 with balance 0, and a typed -2
    // becomes 0 with balance 5.
    l.qtdeEntregue = std::clamp(l.qtdeEntregue, 0.0, std::max(l.qtdeVendida, 0.0));
    l.qtdeSaldo = l.qtdeVendida - l.qtdeEntregue;
}

void conferirEntregar(LinhaGuia& l) {
    // A loose line has nothing sold beforehand to measure against, so only negatives are corrected
    // and the balance is always 0.
    if (l.avulsa()) {
        l.qtdeEntregue = std::max(l.qtdeEntregue, 0.0);
        l.qtdeSaldo = 0;
        return;
    }
    // What is left of the sale before this delivery, held at 0 if more was delivered than sold.
    // With 10 sold and 4 delivered earlier, 6 remain: a typed 8 is cut to 6 with balance 0, and a
    // typed 2 leaves a balance of 4.
    const double resta = std::max(l.qtdeVendida - l.qtdeJaEntregue, 0.0);
    l.qtdeEntregue = std::clamp(l.qtdeEntregue, 0.0, resta);
    l.qtdeSaldo = resta - l.qtdeEntregue;
}

std::vector<produtos::Entrega> entregasDaGuia(const std::vector<LinhaGuia>& linhas) {
    std::vector<produtos::Entrega> r;
    r.reserve(linhas.size());
    // The last member is left at its default here, while gravarEntregaAvulsa fills the same place
    // with the moment of the delivery.
    for (const LinhaGuia& l : linhas)
        r.push_back({l.codigo, l.qtdeVendida, l.qtdeEntregue, {}});
    return r;
}

QString ClienteGuia::telefones() const { return telefone1 + QLatin1Char('/') + celular + QLatin1Char('/') + telefone2; }

std::optional<ClienteGuia> lerClienteGuia(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, TELEFONE1, "
                                           "CELULAR, TELEFONE2, COMPLEMENTO from c000007 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    auto t = [&](const char* c) { return q.texto(QString::fromLatin1(c)); };
    // The values are matched to the fields of ClienteGuia by position alone. All of them are
    // QString, so a changed order in the struct or in this list would still compile and print the
    // data in the wrong places.
    return ClienteGuia{t("CODIGO"),    t("NOME"),      t("ENDERECO"), t("BAIRRO"),   t("CIDADE"),     t("UF"),
                       t("CEP"),       t("TELEFONE1"), t("CELULAR"),  t("TELEFONE2"), t("COMPLEMENTO")};
}

// Fills only what the invoice itself can tell. The `cliente` member stays empty and has to be set
// separately, as with lerClienteGuia, before printing, because the address, the telephones and the
// page model's client lookup are read from it. A salesman or client that is not found leaves just
// the name blank.
CabecalhoGuia cabecalhoGuiaNota(db::Conexao& conexao, const fiscal::NotaSaida& nota) {
    CabecalhoGuia c;
    c.codvenda = nota.codigo;
    c.dataVenda = nota.data;
    c.codcliente = nota.codcliente;
    if (const auto v = lerVendedor(conexao, nota.codvendedor))
        c.vendedor = v->nome;
    if (const auto k = lerClienteEntrega(conexao, nota.codcliente))
        c.nomeCliente = k->nome;
    return c;
}

namespace {

// The printers' modes at the start of a line (ESC/P).
const QByteArray kNNegrito("\x1B\x50\x12\x1B\x47\x14", 6);  // 10 cpi, condensed off, double strike on
const QByteArray kNNormal("\x1B\x50\x12\x1B\x48\x14", 6);   // 10 cpi, condensed off, double strike off
const QByteArray kCNormal("\x1B\x50\x0F\x1B\x48\x14", 6);   // 10 cpi, condensed on, double strike off
// The two roll modes leave out the ESC P pitch command with which the three form modes begin, so
// they switch only condensed and double strike.
const QByteArray kRNegrito("\x12\x1B\x47\x14", 4);          // condensed off, double strike on
const QByteArray kRCondensado("\x0F\x1B\x48\x14", 4);       // condensed on, double strike off

// Fitted fields hold the printer's bytes as Windows-1252 characters (texto_justifica).
QByteArray ajustar(const QString& t, int n, const char* preenche, const char* tipo) {
    // Windows-1252 takes one byte per character, so a field fitted to n characters also fills n
    // printer columns. The fixed columns of the layouts depend on this.
    return core::paraWindows1252(
        core::texto_justifica(t, n, QString::fromLatin1(preenche), QString::fromLatin1(tipo)));
}
// The type letter is not the initial of the helper's name: esq passes "D" and dir passes "E".
// Exchanging them would flip the alignment of the printed fields.
QByteArray esq(const QString& t, int n) { return ajustar(t, n, " ", "D"); }   // [t n L]
QByteArray dir(const QString& t, int n) { return ajustar(t, n, " ", "E"); }   // [t n R]
QByteArray zeros(const QString& t, int n) { return ajustar(t, n, "0", "E"); } // [t n Z]
QByteArray centro(const QString& t, int n) { return ajustar(t, n, " ", "C"); }
QByteArray L(const char* t) { return QByteArray(t); }
// The footers write "‡" where the word has "ç": Windows-1252 0x87, the "ç" of the printer's PC code page.
QByteArray rodape(const char* t) { return core::paraWindows1252(QString::fromUtf8(t)); }

// Collects the bytes of one print job. Each call to formulario or bobina appends a whole guide to
// s_, so repeated calls on one object give consecutive copies. The header and format are held by
// reference and must outlive the object; date and time are turned into text once, so all copies
// carry the same ones.
class Guia {
public:
    Guia(const CabecalhoGuia& c, const FormatoGuia& f, const QDate& hoje, const QTime& hora)
        : c_(c), f_(f), hoje_(hoje.toString(QStringLiteral("dd/MM/yyyy"))),
          hora_(hora.toString(QStringLiteral("hh:mm:ss")).left(5)) {}

    // Called without bytes it adds a blank line, which the layouts use to hold their vertical
    // position.
    void linha(const QByteArray& bytes = {}) { s_.controle(bytes).linha(); }
    QByteArray qtde(double q, int n) const { return dir(platform::formatarMascara(q, f_.mascaraQtde), n); }

    void cabecalhoFormulario() {
        QByteArray l1 = kNNegrito + esq(f_.fantasia, 12) + kCNormal + ' ' + esq(f_.telefone, 13) + kNNormal;
        // The sale variant switches to condensed after the code, so its date and time print
        // condensed, while the loose variant stays at 10 cpi. Both show the printing date.
        if (c_.avulsa)
            l1 += L(" GUIA DE ENTREGA --> AVULSA     DATA: ");
        else
            l1 += L(" GUIA DE ENTREGA --> VENDA NR.: ") + kNNegrito + zeros(c_.codvenda, 6) + kCNormal +
                  L("   DATA: ");
        linha(l1 + dir(hoje_, 10) + ' ' + dir(hora_, 5));
        linha(kNNormal + QByteArray(80, '-'));
        linha(kCNormal + L("Cliente...: ") + kNNegrito + zeros(c_.codcliente, 6) + ' ' + esq(c_.nomeCliente, 32));
        const ClienteGuia& k = c_.cliente;
        linha(kCNormal + L("Endereco..: ") + esq(k.endereco + QLatin1Char(' ') + k.bairro, 35) + L("  ") +
              esq(k.cidade + QLatin1Char('/') + k.uf + QStringLiteral(" CEP: ") + k.cep, 33));
        linha(kCNormal + L("Telefones.: ") + esq(k.telefones(), 15) + L(" Ponto Referencia: ") +
              esq(k.complemento, 40));
        linha(kNNormal + QByteArray(80, '-'));
        // "UN" at column 66, "QUANTIDADE" at 71 to 80
        linha(kNNormal + L("CODIGO PRODUTO") + QByteArray(51, ' ') + L("UN   QUANTIDADE"));
        linha(kNNormal + QByteArray(80, '-'));
    }

    // Page length is kept purely by counting lines, with no form feed: 8 header lines, porPagina
    // item lines and 7 footer lines. With 18 items that makes 33 lines, with 51 it makes 66. A
    // line added to the header or footer must be taken from porPagina, or each following guide
    // starts lower on the paper.
    void formulario(const std::vector<const LinhaGuia*>& itens, int porPagina) {
        cabecalhoFormulario();
        int naPagina = 0;
        for (size_t i = 0; i < itens.size(); ++i) {
            // Tested before an item is printed, so a page that is exactly full gets no empty
            // successor: 18 items at 18 per page take one page, 19 take two. The break writes 7
            // lines (rule, notice, 5 blanks), the same height as the footer, so that every page
            // has equal length.
            if (naPagina == porPagina) {
                linha(kNNormal + QByteArray(80, '-'));
                linha(kNNormal + QByteArray(43, ' ') + L("**** Continua na proxima pagina ****"));
                for (int k = 0; k < 5; ++k)
                    linha();
                cabecalhoFormulario();
                naPagina = 0;
            }
            const LinhaGuia& l = *itens[i];
            // The widths 6 + 1 + 58 put the unit in column 66, under "UN"; the quantity then fills
            // columns 69 to 79, aligned right.
            linha(kNNormal + zeros(l.codigo, 6) + ' ' + esq(l.produto, 58) + esq(l.unidade, 2) + ' ' +
                  qtde(l.qtdeEntregue, 11));
            ++naPagina;
        }
        // Blank lines stand in for the items the last page lacks, so the signature block falls at
        // the same height whatever the number of items. With no items at all, the full block is
        // left blank.
        for (; naPagina < porPagina; ++naPagina)
            linha();
        linha(kNNormal + QByteArray(80, '-'));
        // Carries no mode bytes of its own and prints in the 10 cpi set by the rule above it,
        // where its 80 characters match the width of the rule.
        linha(rodape("Reconhe‡o que recebi a(s) mercadoria(s) acima relacionada(s) em perfeito estado."));
        linha();
        linha();
        linha(kNNormal + L("Data:     /     /                    Assinatura: -----------------------------"));
        linha();
        linha();
    }

    // The roll has no pages, so its length simply follows the number of items. Lines are laid out
    // for 52 condensed columns; the shop's name is centred in 30 because it prints with condensed
    // off, where characters are wider.
    void bobina(const std::vector<const LinhaGuia*>& itens) {
        const QByteArray tracos = kRCondensado + QByteArray(52, '-');
        linha(kRNegrito + centro(f_.fantasia, 30));
        linha(kRCondensado + centro(f_.endereco, 52));
        linha(kRCondensado + centro(f_.cidade + QStringLiteral(" - CEP ") + f_.cep, 52));
        linha(kRCondensado + centro(QStringLiteral("Telefone: ") + f_.telefone, 52));
        linha(tracos);
        // A sale's guide shows the sale date and a loose one the printing date, but the time
        // beside it is the printing time in both.
        if (c_.avulsa)
            linha(kRCondensado + L("GUIA DE ENTREGA - AVULSA  Emis: ") + dir(hoje_, 10) + ' ' + dir(hora_, 5));
        else
            linha(kRCondensado + L("GUIA DE ENTREGA - No. ") + zeros(c_.codvenda, 6) + L("  Emis: ") +
                  dir(c_.dataVenda.toString(QStringLiteral("dd/MM/yyyy")), 10) + ' ' + dir(hora_, 5));
        linha(tracos);
        const ClienteGuia& k = c_.cliente;
        linha(kRCondensado + L("Cliente...: ") + zeros(c_.codcliente, 6) + ' ' + esq(c_.nomeCliente, 32));
        linha(kRCondensado + L("Endereco..: ") + esq(k.endereco + QLatin1Char(' ') + k.bairro, 39));
        linha(kRCondensado + L("Cid/UF/CEP: ") + esq(k.cidade + QLatin1Char('/') + k.uf + QStringLiteral("  ") + k.cep, 39));
        linha(kRCondensado + L("Telefones.: ") + esq(k.telefones(), 39));
        linha(kRCondensado + L("Ponto. Ref: ") + esq(k.complemento, 39));
        linha(tracos);
        linha(kRCondensado + L("P R O D U T O                          UN QUANTIDADE"));
        linha(tracos);
        // The fields add up to the full width of the roll: 6 + 1 + 31 + 1 + 2 + 1 + 10 = 52.
        for (const LinhaGuia* l : itens)
            linha(kRCondensado + zeros(l->codigo, 6) + ' ' + esq(l->produto, 31) + ' ' + esq(l->unidade, 2) + ' ' +
                  qtde(l->qtdeEntregue, 10));
        linha(tracos);
        linha(rodape("Reconhe‡o   que   recebi  a(s)  mercadoria(s)  acima "));
        linha(rodape("relacionada(s) em perfeito estado."));
        linha();
        linha();
        linha(kRCondensado + L("Data: -----/-----/----------"));
        linha(kRCondensado);
        linha(kRCondensado);
        linha(kRCondensado + L("         -----------------------------              "));
        linha(kRCondensado + L("                  ASSINATURA"));
        // Feeds the paper further after the signature by a configurable number of lines; 0 or less
        // adds none, leaving the two blank lines below.
        for (int k = 0; k < f_.subirPapel; ++k)
            linha(kRCondensado);
        linha();
        linha();
    }

    // Public because montarGuia reads the collected bytes from it directly.
    core::TextoImpressora s_;

private:
    const CabecalhoGuia& c_;
    const FormatoGuia& f_;
    QString hoje_, hora_;
};

// The result points into `linhas`, so that vector must neither be destroyed nor change its size
// while the pointers are in use. Lines with nothing delivered now are left out of the print only;
// entregasDaGuia still passes them on.
std::vector<const LinhaGuia*> entregues(const std::vector<LinhaGuia>& linhas) {
    std::vector<const LinhaGuia*> r;
    for (const LinhaGuia& l : linhas)
        if (l.qtdeEntregue > 0)
            r.push_back(&l);
    return r;
}

}  // namespace

QByteArray montarGuia(ModeloGuia modelo, const CabecalhoGuia& c, const std::vector<LinhaGuia>& linhas,
                      const FormatoGuia& f, int copias, const QDate& hoje, const QTime& hora) {
    const std::vector<const LinhaGuia*> itens = entregues(linhas);
    Guia g(c, f, hoje, hora);
    // The copies differ in nothing, so the item list is selected once and every copy is appended
    // to the same buffer.
    for (int copia = 0; copia < copias; ++copia) {
        switch (modelo) {
        case ModeloGuia::Bobina: g.bobina(itens); break;
        case ModeloGuia::Razao: g.formulario(itens, 18); break;
        case ModeloGuia::Carta: g.formulario(itens, 51); break;
        // The page model has no raw bytes: it is printed through dadosGuiaPagina and
        // montarGuiaPagina.
        case ModeloGuia::Pagina: return {};
        }
    }
    return g.s_.bytes();
}

void imprimirGuia(const QString& porta, ModeloGuia modelo, const CabecalhoGuia& c,
                  const std::vector<LinhaGuia>& linhas, const FormatoGuia& f, int copias, const QDate& hoje,
                  const QTime& hora) {
    platform::imprimirBruto(porta, montarGuia(modelo, c, linhas, f, copias, hoje, hora));
}

namespace {

const QString kColunasCliente = QStringLiteral(
    "CODIGO, NOME, APELIDO, CPF, RG, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CIDADE, UF, CEP, TELEFONE1, TELEFONE2, "
    "CELULAR, EMAIL");

}  // namespace

platform::Dataset datasetClienteEntrega(db::Conexao& conexao, const QString& codcliente) {
    db::Consulta q(conexao, QStringLiteral("select %1 from c000007 where CODIGO = :C").arg(kColunasCliente));
    q.param(QStringLiteral("C"), codcliente);
    return core::datasetDeConsulta(QStringLiteral("fscliente"), q);
}

platform::Dados dadosGuiaPagina(db::Conexao& conexao, db::Conexao& ConexaoLocal, const CabecalhoGuia& c,
                                const std::vector<LinhaGuia>& linhas, const QDate& hoje) {
    // The row is read before it is changed because gravarLinhaRelatorio receives the whole row;
    // starting from an empty one would lose the columns this guide does not set.
    core::LinhaRelatorio linha = core::lerLinhaRelatorio(ConexaoLocal);
    const QString dd = QStringLiteral("dd/MM/yyyy");
    // The array counts from 0 and the columns from 1, so LINHA[9] is the column LINHA10.
    linha.LINHA[9] = c.avulsa ? QStringLiteral("AVULSA") : c.codvenda;
    linha.LINHA[5] = (c.avulsa ? hoje : c.dataVenda).toString(dd);
    linha.LINHA[8] = c.avulsa ? QStringLiteral("000099") : c.codcaixa;
    linha.LINHA[7] = c.avulsa ? QStringLiteral("---") : c.vendedor;
    core::gravarLinhaRelatorio(ConexaoLocal, linha);

    platform::Dataset itens;
    itens.nome = QStringLiteral("fs_entrega");
    itens.definir({{QStringLiteral("ITEM"), platform::TipoCampo::Texto, 3},
                   {QStringLiteral("Codigo"), platform::TipoCampo::Texto, 6},
                   {QStringLiteral("PRODUTO"), platform::TipoCampo::Texto, 80},
                   {QStringLiteral("Unidade"), platform::TipoCampo::Texto, 10},
                   {QStringLiteral("qtde_vendida"), platform::TipoCampo::Numero, 0},
                   {QStringLiteral("qtde_entregue"), platform::TipoCampo::Numero, 0},
                   {QStringLiteral("qtde_saldo"), platform::TipoCampo::Numero, 0}});
    for (const LinhaGuia* l : entregues(linhas)) {
        const int n = itens.novaLinha();
        itens.gravar(n, QStringLiteral("ITEM"), l->item);
        itens.gravar(n, QStringLiteral("Codigo"), l->codigo);
        itens.gravar(n, QStringLiteral("PRODUTO"), l->produto);
        itens.gravar(n, QStringLiteral("Unidade"), l->unidade);
        itens.gravar(n, QStringLiteral("qtde_vendida"), l->qtdeVendida);
        itens.gravar(n, QStringLiteral("qtde_entregue"), l->qtdeEntregue);
        itens.gravar(n, QStringLiteral("qtde_saldo"), l->qtdeSaldo);
    }
    platform::Dados d;
    d.definir(std::move(itens));
    // Looks the client up by c.cliente.codigo, not by c.codcliente, so the header's `cliente` must
    // already be filled in.
    d.definir(datasetClienteEntrega(conexao, c.cliente.codigo));
    d.definir(core::datasetEmitente(conexao));
    d.definir(core::datasetRelatorio(linha));
    return d;
}

platform::Documento montarGuiaPagina(const platform::Dados& dados) {
    return platform::montar(
        platform::abrirModelo(QStringLiteral("rel\\F000048_2.fr3"), platform::SemModelo::RelatorioVazio), dados);
}

namespace {

// The list's statement; the group conditions are the ones the screen has always used.
QString instrucaoLista(bool todas) {
    // Sums all rows of a product within a sale. A sale row of 10 sold and 4 delivered plus a later
    // row of 0 sold and 3 delivered gives 10, 7 and a balance of 3. DATA_VENDA is part of the
    // grouping, so later rows must repeat the sale's date: with another date they would form a
    // group of their own with 0 sold, which the having clause drops, and the balance would stay at
    // 6. Loose deliveries sell what they hand over, so they balance to 0 and appear only with
    // `todas`.
    return QStringLiteral(
               "select p.CODIGO as codproduto, p.PRODUTO, p.UNIDADE, ent.CODVENDA, ent.DATA_VENDA, "
               "sum(ent.qtde_vendida) as vendido, sum(ent.qtde_entregue) as qtde_entregue, "
               "sum(ent.qtde_vendida) - sum(ent.qtde_entregue) as qtde_saldo "
               "from c000025 p join c000115 ent on ent.CODPRODUTO = p.CODIGO "
               "where ent.codcliente = :C "
               "group by p.CODIGO, p.PRODUTO, p.UNIDADE, ent.CODVENDA, ent.DATA_VENDA having %1 "
               "order by ent.DATA_VENDA, ent.CODVENDA, p.CODIGO")
        .arg(todas ? QStringLiteral("sum(ent.qtde_vendida) > 0")
                   : QStringLiteral("sum(ent.qtde_vendida) > 0 and (sum(ent.qtde_vendida)- "
                                    "sum(ent.qtde_entregue)) > 0"));
}

}  // namespace

std::vector<LinhaEntregas> listarEntregas(db::Conexao& conexao, const QString& codcliente, bool todas) {
    db::Consulta q(conexao, instrucaoLista(todas));
    q.param(QStringLiteral("C"), codcliente);
    std::vector<LinhaEntregas> r;
    // The values follow the field order of LinhaEntregas, with the three quantities last as sold,
    // delivered and balance.
    while (q.proxima())
        r.push_back({q.texto(QStringLiteral("CODPRODUTO")), q.texto(QStringLiteral("PRODUTO")),
                     q.texto(QStringLiteral("UNIDADE")), q.texto(QStringLiteral("CODVENDA")),
                     q.data(QStringLiteral("DATA_VENDA")), q.real(QStringLiteral("VENDIDO")),
                     q.real(QStringLiteral("QTDE_ENTREGUE")), q.real(QStringLiteral("QTDE_SALDO"))});
    return r;
}

platform::Dataset datasetEntregasCliente(db::Conexao& conexao, const QString& codcliente, bool todas) {
    // Shares its statement with listarEntregas, so the report and the list select and order the
    // same lines.
    db::Consulta q(conexao, instrucaoLista(todas));
    q.param(QStringLiteral("C"), codcliente);
    return core::datasetDeConsulta(QStringLiteral("fsentr"), q);
}

// Applies the pending condition of instrucaoLista to all clients. The inner join leaves out rows
// whose client is not in c000007. Grouping and ordering by client code besides the name keeps two
// clients of the same name apart.
platform::Dataset datasetEntregasPendentes(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral(
        "select p.CODIGO as codproduto, p.PRODUTO, p.UNIDADE, ent.CODVENDA, ent.DATA_VENDA, ent.CODCLIENTE, c.NOME, "
        "sum(ent.qtde_vendida) as vendido, sum(ent.qtde_entregue) as qtde_entregue, "
        "sum(ent.qtde_vendida) - sum(ent.qtde_entregue) as qtde_saldo "
        "from c000025 p join c000115 ent on ent.CODPRODUTO = p.CODIGO join c000007 c on c.CODIGO = ent.CODCLIENTE "
        "group by p.CODIGO, p.PRODUTO, p.UNIDADE, ent.CODVENDA, ent.DATA_VENDA, ent.CODCLIENTE, c.NOME "
        "having sum(ent.qtde_vendida) > 0 and (sum(ent.qtde_vendida)- sum(ent.qtde_entregue)) > 0 "
        "order by c.NOME, ent.CODCLIENTE, ent.DATA_VENDA, ent.CODVENDA"));
    return core::datasetDeConsulta(QStringLiteral("fsent_todos"), q);
}

std::vector<EntregaRealizada> entregasRealizadas(db::Conexao& conexao, const QString& codcliente,
                                                 const QString& codproduto, const QString& codvenda) {
    // Rows with nothing delivered exist to keep an item pending and are no deliveries, hence the
    // condition on QTDE_ENTREGUE.
    db::Consulta q(conexao, QStringLiteral("select DATA_ENTREGA, QTDE_ENTREGUE from c000115 where CODPRODUTO = :P "
                                           "and CODVENDA = :V and CODCLIENTE = :C and QTDE_ENTREGUE > 0 "
                                           "order by DATA_ENTREGA"));
    q.param(QStringLiteral("P"), codproduto).param(QStringLiteral("V"), codvenda).param(QStringLiteral("C"), codcliente);
    std::vector<EntregaRealizada> r;
    while (q.proxima())
        r.push_back({q.dataHora(QStringLiteral("DATA_ENTREGA")), q.real(QStringLiteral("QTDE_ENTREGUE"))});
    return r;
}

std::optional<ClienteEncontrado> lerClienteEntrega(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME from c000007 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return ClienteEncontrado{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NOME"))};
}

BuscaClienteEntrega buscarClienteEntrega(db::Conexao& conexao, const QString& texto) {
    BuscaClienteEntrega r;
    // The code is tried first and a match ends the search, so "12" finds client 000012 even if
    // some name begins with "12".
    if (const auto c = lerClienteEntrega(conexao, core::zerarcodigo(texto.left(6), 6))) {
        r.cliente = c;
        r.encontrados = 1;
        return r;
    }
    // Two rows are enough to tell a single match from an ambiguous one, so no more are fetched.
    // The column is uppercased here and the text below, which makes the comparison ignore case.
    db::Consulta q(conexao, QStringLiteral("select first 2 CODIGO, NOME from c000007 where upper(NOME) starting with "
                                           ":T order by NOME"));
    q.param(QStringLiteral("T"), texto.toUpper());
    while (q.proxima()) {
        if (++r.encontrados == 1)
            r.cliente = ClienteEncontrado{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NOME"))};
    }
    // With two matches the first was already stored in the loop; it is dropped so that an
    // ambiguous text never selects a client.
    if (r.encontrados != 1)
        r.cliente.reset();
    return r;
}

std::vector<LinhaGuia> linhasNovaEntrega(const std::vector<LinhaEntregas>& lista) {
    std::vector<LinhaGuia> r;
    for (const LinhaEntregas& e : lista) {
        if (e.qtdeSaldo <= 0)
            continue;
        LinhaGuia l;
        // Numbered from the lines already kept, not from the position in the list, so skipped
        // lines leave no gaps: if the second of three is settled, the others become "001" and
        // "002".
        l.item = core::zerarcodigo(QString::number(r.size() + 1), 3);
        l.codvenda = e.codvenda;
        l.dataVenda = e.dataVenda;
        l.codigo = e.codproduto;
        l.produto = e.produto;
        l.unidade = e.unidade;
        l.qtdeVendida = e.vendido;
        l.qtdeJaEntregue = e.qtdeEntregue;
        // Starts as the list's balance, since nothing is handed over yet; conferirEntregar
        // recomputes it once a quantity is typed.
        l.qtdeSaldo = e.qtdeSaldo;
        r.push_back(l);
    }
    return r;
}

std::optional<LinhaGuia> linhaAvulsa(db::Conexao& conexao, const QString& codproduto, const QDate& hoje) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, PRODUTO, UNIDADE from c000025 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codproduto);
    if (!q.proxima())
        return std::nullopt;
    LinhaGuia l;
    l.codvenda = kVendaAvulsa;
    l.dataVenda = hoje;
    l.codigo = q.texto(QStringLiteral("CODIGO"));
    l.produto = q.texto(QStringLiteral("PRODUTO"));
    l.unidade = q.texto(QStringLiteral("UNIDADE"));
    // Starts as one unit sold and handed over. The sold and earlier quantities do not limit a
    // later change, because conferirEntregar treats loose lines apart, and gravarEntregaAvulsa
    // takes the sold quantity from qtdeEntregue.
    l.qtdeVendida = l.qtdeJaEntregue = l.qtdeEntregue = 1;
    return l;
}

void gravarEntregaAvulsa(db::Conexao& conexao, const QString& codcliente, const std::vector<LinhaGuia>& linhas,
                         const QDateTime& agora) {
    // All lines go through a single core::postar call, so they belong to one posting.
    core::postar(conexao, [&] {
        // Each line needs its own call because sale code and sale date can differ from line to
        // line. Handing over 3 units of a sale passes 0 sold and 3 delivered, lowering that sale's
        // balance by 3; a loose line of 2 passes 2 and 2, leaving no balance.
        for (const LinhaGuia& l : linhas)
            produtos::gravarEntregas(conexao, l.codvenda, codcliente, l.dataVenda,
                                     {{l.codigo, l.avulsa() ? l.qtdeEntregue : 0.0, l.qtdeEntregue, agora}});
    });
}

}  // namespace vendas
