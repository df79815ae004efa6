/*
 * Builds invoice prints for a pre-printed form. Item rows are read from c000062, paged by
 * paginarLinhasNota and stored in cl00004 on the local connection. The routes then read them back
 * with lerLinhasNota and turn them into printer bytes (montarDocumentoNota) or a filled report
 * template (documentoNotaPagina). The kColunas table ties the row struct to the insert, the select
 * and the report dataset. prepararImpressaoNota has to run before the text and page routes, on the
 * same local connection, because cl00004 rows belong to one connection.
 */
#include "fiscal/impressao_nota.h"

#include "core/codigo_pagina.h"
#include "core/codigos.h"
#include "core/erro.h"
#include "core/numeros.h"
#include "core/texto.h"
#include "platform/mascara.h"

#include <QRegularExpression>
#include <QVariantMap>

namespace fiscal {

using core::Moeda;

namespace {

const QString kMascaraValor = QStringLiteral("###,###,##0.00");
// Fills the text columns of the transport and subtotal rows that paginarLinhasNota puts between
// two forms.
const QString kMarcas = QStringLiteral("XXXXXXXXXX");

// One blank-filled field of the form. montarDocumentoNota passes "E" for the money columns and
// leaves most texts at the default "D".
QString J(const QString& t, int largura, const char* modo = "D") {
    return core::texto_justifica(t, largura, QStringLiteral(" "), QString::fromLatin1(modo));
}

// An amount under the mask; 0 prints as nothing, so the field stays blank.
QString valor(const Moeda& m) {
    // Only an exact zero is blanked here, so a negative amount still prints; mascarado below
    // blanks negatives too.
    return m.ehZero() ? QString() : platform::formatarMascara(m.toDouble(), kMascaraValor);
}

}  // namespace

QString numeroSimplesNota(double v) {
    return QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Without a c000001 row the struct keeps its zeros, which conferirConfigNotaPapel accepts and
// paginarLinhasNota takes as one run without pages.
ConfigNotaPapel lerConfigNotaPapel(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select NF_ITENS_PAGINA, NF_SALTO_PAGINA, NF_LINHA_TRANSPORTE, "
                                           "NF_LINHA_SUBTOTAL from c000001"));
    ConfigNotaPapel c;
    if (q.proxima()) {
        c.itensPagina = static_cast<int>(q.inteiro(QStringLiteral("NF_ITENS_PAGINA")));
        c.saltoPagina = static_cast<int>(q.inteiro(QStringLiteral("NF_SALTO_PAGINA")));
        c.linhaTransporte = static_cast<int>(q.inteiro(QStringLiteral("NF_LINHA_TRANSPORTE")));
        c.linhaSubtotal = static_cast<int>(q.inteiro(QStringLiteral("NF_LINHA_SUBTOTAL")));
    }
    return c;
}

std::optional<QString> conferirConfigNotaPapel(const ConfigNotaPapel& c) {
    // Ten items per form with a skip to 8 is refused. Equal values pass: a full form then gets no
    // skip rows, but the next one still opens with the carry-in row. Two zeros pass as well.
    if (c.itensPagina < 0 || c.saltoPagina < c.itensPagina)
        return QStringLiteral("Configuração da nota fiscal inválida: \"Qtde. de Linhas para outra próxima página\" "
                              "(%1) não pode ser menor que \"Itens por Página\" (%2). Corrija nas configurações.")
            .arg(c.saltoPagina)
            .arg(c.itensPagina);
    return std::nullopt;
}

// Example with itensPagina 4, saltoPagina 6, linhaTransporte 5 and five plain items: three items
// bring the counter to 4, the fourth finds the form full, so a TRANSPORTAR row, a blank row and
// the carry-in row go in before it, and the fifth follows. That makes 8 rows, and a full form with
// its skip always spans saltoPagina - 1 of them, here 5.
std::vector<LinhaNotaPapel> paginarLinhasNota(const std::vector<ItemPaginado>& itens, const ConfigNotaPapel& c,
                                              const std::optional<LinhaNotaPapel>& semContar) {
    std::vector<LinhaNotaPapel> linhas;
    // Number of the place the next row will take, counted from 1. A form therefore holds
    // itensPagina - 1 rows, the carry-in row included.
    int contador = 1;
    // Every row of the item area passes here. The form is full once the
    // counter reaches NF_ITENS_PAGINA, also when complement rows carried it
    // past: the skip then runs from wherever the counter stands, so it always
    // ends (the settings keep the skip's end at or after the form's).
    auto colocar = [&](const LinhaNotaPapel& l) {
        // The check comes before placing a row, not after, so a last form that is exactly full
        // gets no skip and no carry-in row behind it.
        if (c.itensPagina > 0 && contador >= c.itensPagina) {
            while (contador < c.saltoPagina) {
                ++contador;
                LinhaNotaPapel salto;
                // Compared after the increment, so a mark shows only if its setting lies above the
                // counter's value at the start of the skip and no higher than NF_SALTO_PAGINA.
                // Outside that range it is left out without notice. If both settings name the same
                // row, the transport mark wins.
                if (contador == c.linhaTransporte) {
                    salto.TOTAL = QStringLiteral("TRANSPORTAR");
                    salto.TEXTO1 = salto.TEXTO2 = salto.TEXTO3 = salto.TEXTO4 = kMarcas;
                } else if (contador == c.linhaSubtotal) {
                    salto.TEXTO1 = salto.TEXTO2 = salto.TEXTO3 = salto.TEXTO4 = salto.TEXTO6 = kMarcas;
                }
                linhas.push_back(salto);
            }
            LinhaNotaPapel transportado;
            transportado.PRODUTO = kLinhaTransportado;
            linhas.push_back(transportado);
            // The carry-in row has taken place 1. The waiting row is then placed without a second
            // check, so even a very small NF_ITENS_PAGINA gets one row onto each form and the
            // paging moves on.
            contador = 2;
        }
        linhas.push_back(l);
        ++contador;
    };
    for (const ItemPaginado& i : itens) {
        colocar(i.linha);
        // A form that fills up inside an item's complement goes on with it
        // after the carry-in, so no complement line is lost or printed over
        // the form's footer.
        for (const QString& texto : i.complemento) {
            LinhaNotaPapel l;
            l.CODPRODUTO = QStringLiteral("      ");
            l.PRODUTO = texto;
            colocar(l);
        }
    }
    if (semContar)
        linhas.push_back(*semContar);
    // Brings a short last form to the height of a full one, so what montarDocumentoNota prints
    // below the items stays in place. With itensPagina 4 and one item, two blank rows follow; with
    // no items at all, three. With itensPagina 0 nothing is filled.
    for (; contador < c.itensPagina; ++contador)
        linhas.push_back({});
    return linhas;
}

// Items with 5102, 5102, 6102 and 5405 give "5102/6102": repeats of the first are passed over and
// the search stops at the first different one.
QString listaCfop(const QStringList& cfops) {
    if (cfops.isEmpty())
        return {};
    QString lista = cfops.front();
    for (const QString& c : cfops)
        if (!c.isEmpty() && c != lista)
            return lista + QLatin1Char('/') + c;
    return lista;
}

namespace {

// Pairs a cl00004 column with the struct member that holds it, so one loop can write, read or
// export a whole row.
struct ColunaLinha {
    const char* nome;
    // Longest text the column takes; gravarLinhasNota cuts to it. It has to agree with the VARCHAR
    // size in garantirCl00004.
    int largura;
    QString LinhaNotaPapel::*campo;
};
// The order here is the order of the insert's parameters and of the report's fields. A new column
// also has to go into the CREATE TABLE below, and a database that already has the table will not
// get it from there, since garantirCl00004 only checks that the table exists. TEXTO10 is absent
// because the writers number it themselves.
const ColunaLinha kColunas[] = {
    {"CODPRODUTO", 6, &LinhaNotaPapel::CODPRODUTO},
    {"PRODUTO", 60, &LinhaNotaPapel::PRODUTO},
    {"CF", 20, &LinhaNotaPapel::CF},
    {"STR", 20, &LinhaNotaPapel::STR},
    {"UN", 15, &LinhaNotaPapel::UN},
    {"QTDE", 15, &LinhaNotaPapel::QTDE},
    {"UNITARIO", 15, &LinhaNotaPapel::UNITARIO},
    {"TOTAL", 15, &LinhaNotaPapel::TOTAL},
    {"ICMS", 15, &LinhaNotaPapel::ICMS},
    {"IPI", 15, &LinhaNotaPapel::IPI},
    {"TEXTO1", 20, &LinhaNotaPapel::TEXTO1},
    {"TEXTO2", 20, &LinhaNotaPapel::TEXTO2},
    {"TEXTO3", 20, &LinhaNotaPapel::TEXTO3},
    {"TEXTO4", 20, &LinhaNotaPapel::TEXTO4},
    {"TEXTO6", 20, &LinhaNotaPapel::TEXTO6},
    {"TEXTO7", 20, &LinhaNotaPapel::TEXTO7},
    {"TEXTO8", 20, &LinhaNotaPapel::TEXTO8},
    {"TEXTO9", 20, &LinhaNotaPapel::TEXTO9},
    {"CLASSIFICACAO_FISCAL", 20, &LinhaNotaPapel::CLASSIFICACAO_FISCAL},
};

QString nomesColunas() {
    QStringList n;
    for (const ColunaLinha& c : kColunas)
        n << QString::fromLatin1(c.nome);
    return n.join(QStringLiteral(", "));
}

// A report database made before the table: it is scratch, so it gets the table
// on first use.
void garantirCl00004(db::Conexao& conexaoLocal) {
    {
        // Firebird keeps unquoted names in upper case in its system tables, so the name has to be
        // compared in capitals.
        db::Consulta q(conexaoLocal,
                       QStringLiteral("select 1 from rdb$relations where rdb$relation_name = 'CL00004'"));
        if (q.proxima())
            return;
    }
    // The table gets a transaction of its own, confirmed at once, because Firebird makes a new
    // table usable only after the commit.
    db::Transacao t(conexaoLocal);
    // The definition is shared by all connections, but each one sees only its own rows. PRESERVE
    // ROWS keeps them past a commit; without it the commit that ends gravarLinhasNota would empty
    // the table before a route could read it.
    db::Consulta(t, QStringLiteral(
                        "CREATE GLOBAL TEMPORARY TABLE CL00004 (CODPRODUTO VARCHAR(6), PRODUTO VARCHAR(60), "
                        "CF VARCHAR(20), STR VARCHAR(20), UN VARCHAR(15), QTDE VARCHAR(15), UNITARIO VARCHAR(15), "
                        "TOTAL VARCHAR(15), ICMS VARCHAR(15), IPI VARCHAR(15), IPI_ALIQUOTA VARCHAR(15), "
                        "TEXTO1 VARCHAR(20), TEXTO2 VARCHAR(20), TEXTO3 VARCHAR(20), TEXTO4 VARCHAR(20), "
                        "TEXTO6 VARCHAR(20), TEXTO7 VARCHAR(20), TEXTO8 VARCHAR(20), TEXTO9 VARCHAR(20), "
                        "TEXTO10 VARCHAR(20), CLASSIFICACAO_FISCAL VARCHAR(20), PESO_BRUTO DOUBLE PRECISION) "
                        "ON COMMIT PRESERVE ROWS"))
        .executar();
    t.confirmar();
}

}  // namespace

void gravarLinhasNota(db::Conexao& conexaoLocal, const std::vector<LinhaNotaPapel>& linhas) {
    garantirCl00004(conexaoLocal);
    // the rows are this connection's own (a temporary table), so emptying it
    // touches no other workstation's print
    db::Consulta(conexaoLocal, QStringLiteral("delete from cl00004")).executar();
    QStringList marcadores;
    for (const ColunaLinha& c : kColunas)
        marcadores << QStringLiteral(":") + QString::fromLatin1(c.nome).toLower();
    // One statement serves all rows. The placeholders follow kColunas, with :texto10 after the
    // last of them, which is why the parameters can be bound by position below.
    db::Consulta& ins = conexaoLocal.preparada(QStringLiteral("insert into cl00004 (%1, TEXTO10) values (%2, :texto10)")
                                                   .arg(nomesColunas(), marcadores.join(QStringLiteral(", "))));
    constexpr int n = static_cast<int>(std::size(kColunas));
    for (size_t r = 0; r < linhas.size(); ++r) {
        // The parentheses make left() act on the text; without them it would be looked up on the
        // member pointer.
        for (int k = 0; k < n; ++k)
            ins.param(k, (linhas[r].*kColunas[k].campo).left(kColunas[k].largura));
        // lerLinhasNota sorts by this text column, so the numbers need equal length: unpadded,
        // "10" would come before "2".
        ins.param(n, core::zerarcodigo(QString::number(r + 1), 6));
        ins.executar();
    }
    conexaoLocal.confirmar();
}

// The table is ensured here too, so reading before any write gives an empty list instead of a
// database error. The texts come back as stored, already cut to their columns.
std::vector<LinhaNotaPapel> lerLinhasNota(db::Conexao& conexaoLocal) {
    garantirCl00004(conexaoLocal);
    db::Consulta q(conexaoLocal, QStringLiteral("select %1 from cl00004 order by TEXTO10").arg(nomesColunas()));
    std::vector<LinhaNotaPapel> r;
    while (q.proxima()) {
        LinhaNotaPapel l;
        for (const ColunaLinha& c : kColunas)
            l.*c.campo = q.texto(QString::fromLatin1(c.nome));
        r.push_back(l);
    }
    return r;
}

int colunaMarcaNota(const QString& movimento) {
    return movimento == QLatin1String("E") ? kColunaMarcaEntrada : kColunaMarcaSaida;
}

namespace {

// A row of a table, column by column.
QVariantMap lerRegistro(db::Conexao& conexao, const QString& sql, const QString& codigo) {
    // Without a matching row the map stays empty. For the invoice montarDocumentoNota treats that
    // as an error; for the client or the carrier it just leaves their fields blank.
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("codigo"), codigo);
    QVariantMap r;
    if (q.proxima())
        for (int i = 0; i < q.colunas(); ++i)
            r.insert(q.nomeColuna(i), q.valor(i));
    return r;
}

// A null, or a column the map does not hold, comes out as empty text.
QString texto(const QVariantMap& r, const char* coluna) { return r.value(QString::fromLatin1(coluna)).toString(); }

QString dataTexto(const QVariantMap& r, const char* coluna) {
    const QVariant v = r.value(QString::fromLatin1(coluna));
    if (v.isNull() || !v.isValid())
        return {};
    return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// Null prints blank but zero prints "0", unlike valorTexto, where both are blank. It serves
// volumes and weights, which have no fixed number of decimals.
QString numeroTexto(const QVariantMap& r, const char* coluna) {
    const QVariant v = r.value(QString::fromLatin1(coluna));
    return v.isNull() || !v.isValid() ? QString() : numeroSimplesNota(v.toDouble());
}

QString valorTexto(const QVariantMap& r, const char* coluna) {
    const QVariant v = r.value(QString::fromLatin1(coluna));
    return v.isNull() || !v.isValid() ? QString() : valor(Moeda::deDouble(v.toDouble()));
}

// The left join still finds an invoice whose CFOP is not in c000030; only its nature of operation
// is then blank.
const QString kSqlNota = QStringLiteral(
    "select n.*, f.NATUREZA as NATUREZA_CFOP from c000061 n left join c000030 f on f.CFOP = n.CFOP "
    "where n.CODIGO = :codigo");
const QString kSqlCliente = QStringLiteral(
    "select NOME, CPF, ENDERECO, BAIRRO, CEP, CIDADE, TELEFONE1, TELEFONE2, UF, RG from c000007 "
    "where CODIGO = :codigo");
const QString kSqlTransportador =
    QStringLiteral("select NOME, CPF, ENDERECO, CIDADE, UF, RG from c000010 where CODIGO = :codigo");

}  // namespace

// Writes the form from top to bottom, and each line() or blank-line call is a vertical position on
// the pre-printed paper: one line more or less shifts everything below it. Field widths do the
// same across. The reads on the main connection are left open, so the caller ends that
// transaction.
QByteArray montarDocumentoNota(db::Conexao& conexao, const QString& codigoNota,
                               const std::vector<LinhaNotaPapel>& linhas, const OpcoesDocumentoNota& opcoes) {
    const QVariantMap nota = lerRegistro(conexao, kSqlNota, codigoNota);
    if (nota.isEmpty())
        throw core::Erro(QStringLiteral("Nota fiscal não encontrada!"));
    const QVariantMap cliente = lerRegistro(
        conexao, kSqlCliente, opcoes.destinatario.isEmpty() ? texto(nota, "CODCLIENTE") : opcoes.destinatario);
    const QVariantMap transp = lerRegistro(conexao, kSqlTransportador, texto(nota, "CODTRANSPORTADOR"));

    QByteArray b;
    auto linha = [&b](const QString& t = {}) {
        b += core::paraWindows1252(t);
        b += "\r\n";
    };
    auto vazias = [&](int n) {
        for (int k = 0; k < n; ++k)
            linha();
    };
    // Prints the invoice number, at the top and again at the foot of the form. The ESC/P codes
    // leave condensed type and switch double-strike on for the number, then undo both. The other
    // lines need condensed type, as many are over 130 characters wide.
    auto numero = [&] {
        b += QByteArray(125, ' ') + "\x12\x1bG\x14";
        b += core::paraWindows1252(core::texto_justifica(texto(nota, "NUMERO"), 6, QStringLiteral("0"),
                                                         QStringLiteral("E")));
        b += "\x0f\x1bH\x14\r\n";
    };
    // ESC 3 takes the line end's CR as its parameter: 13 units between lines
    b += "\x1b"
         "3\r\n";
    b += "\x0f\x1bH\x14\r\n";
    linha();
    numero();
    // One blank fewer than the column, so the X itself lands on it: 83 blanks for column 84.
    // colunaMarca must be at least 1.
    linha(QString(opcoes.colunaMarca - 1, QLatin1Char(' ')) + QLatin1Char('X'));
    vazias(12);
    linha(J(texto(nota, "NATUREZA_CFOP"), 41) + u' ' + J(texto(nota, "CFOP"), 6));
    vazias(8);
    const QString data = dataTexto(nota, "DATA");
    linha(J(texto(cliente, "NOME"), 90) + u' ' + J(texto(cliente, "CPF"), 32) + u' ' + J(data, 10));
    vazias(5);
    linha(J(texto(cliente, "ENDERECO"), 68) + u' ' + J(texto(cliente, "BAIRRO"), 24) + u' ' +
          J(texto(cliente, "CEP"), 29) + u' ' + J(data, 10));
    vazias(4);
    linha(J(texto(cliente, "CIDADE"), 50) + u' ' +
          J(texto(cliente, "TELEFONE1") + QStringLiteral("  ") + texto(cliente, "TELEFONE2"), 27) + u' ' +
          J(texto(cliente, "UF"), 6) + u' ' + J(texto(cliente, "RG"), 38) + u' ' + J(opcoes.hora, 10));
    vazias(5);
    // Prints two instalments side by side, their columns picked by suffix: a = 3 reads
    // FATURAMENTO_NUMERO3, FATURAMENTO_VALOR3 and FATURAMENTO_DATA3. An unused instalment prints
    // as blanks, so the right half keeps its position.
    auto faturamento = [&](int a, int c) {
        auto col = [](const char* base, int n) { return QStringLiteral("%1%2").arg(QLatin1String(base)).arg(n); };
        auto t = [&](const char* base, int n) { return nota.value(col(base, n)); };
        auto val = [&](int n) {
            const QVariant v = t("FATURAMENTO_VALOR", n);
            return v.isNull() ? QString() : valor(Moeda::deDouble(v.toDouble()));
        };
        auto dt = [&](int n) {
            const QVariant v = t("FATURAMENTO_DATA", n);
            return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        };
        linha(J(t("FATURAMENTO_NUMERO", a).toString(), 31) + u' ' + J(val(a), 15, "E") + QString(5, u' ') +
              J(dt(a), 17) + u' ' + J(t("FATURAMENTO_NUMERO", c).toString(), 31) + u' ' + J(val(c), 16, "E") +
              QString(5, u' ') + J(dt(c), 10));
    };
    faturamento(1, 2);
    linha();
    faturamento(3, 4);
    vazias(2);
    // Each row takes two printed lines, itself and an empty one, so the item area is twice as many
    // lines high as there are rows. Its height comes wholly from the paging and filling done
    // earlier.
    for (const LinhaNotaPapel& l : linhas) {
        // Of a transport row only the word in TOTAL shows here; the TEXTO marks reach the page
        // route alone, through datasetLinhas.
        linha(J(l.CODPRODUTO, 9) + u' ' + J(l.PRODUTO, 59) + u' ' + J(l.CF, 0) + u' ' + J(l.STR, 5) + u' ' +
              J(l.UN, 3) + u' ' + J(l.QTDE, 9, "E") + u' ' + J(l.UNITARIO, 13, "E") + u' ' + J(l.TOTAL, 18, "E") +
              u' ' + J(l.ICMS, 4, "E") + u' ' + J(l.IPI, 3, "E"));
        linha();
    }
    // With semValoresIcms the four ICMS fields turn into blanks of the same width, so the product
    // total beside them stays in its column.
    auto imposto = [&](const char* coluna, int largura) {
        return J(opcoes.semValoresIcms ? QString() : valorTexto(nota, coluna), largura, "E");
    };
    linha(imposto("BASE_CALCULO", 24) + u' ' + imposto("VALOR_ICMS", 25) + u' ' + imposto("BASE_SUB", 25) + u' ' +
          imposto("ICMS_SUB", 25) + u' ' + J(valorTexto(nota, "VALOR_PRODUTOS"), 25, "E") + u' ');
    vazias(4);
    linha(J(valorTexto(nota, "FRETE"), 24, "E") + u' ' + J(valorTexto(nota, "SEGURO"), 25, "E") + u' ' +
          J(valorTexto(nota, "OUTRAS_DESPESAS"), 25, "E") + u' ' + J(valorTexto(nota, "VALOR_TOTAL_IPI"), 25, "E") +
          u' ' + J(valorTexto(nota, "TOTAL_NOTA"), 25, "E") + u' ');
    vazias(9);
    linha(J(texto(transp, "NOME"), 74) + u' ' + J(texto(nota, "FRETE_CONTA"), 4) + u' ' + J(texto(nota, "PLACA"), 18) +
          u' ' + J(texto(nota, "PLACA_UF"), 8) + u' ' + J(texto(transp, "CPF"), 25));
    vazias(4);
    linha(J(texto(transp, "ENDERECO"), 59) + u' ' + J(texto(transp, "CIDADE"), 37) + u' ' + J(texto(transp, "UF"), 15) +
          u' ' + J(texto(transp, "RG"), 25));
    vazias(4);
    linha(J(numeroTexto(nota, "VOL_QTDE"), 22) + u' ' + J(texto(nota, "VOL_ESPECIE"), 25) + u' ' +
          J(texto(nota, "VOL_MARCA"), 20) + u' ' + J(texto(nota, "VOL_NUMERO"), 25) + u' ' +
          J(numeroTexto(nota, "PESO_BRUTO"), 20) + u' ' + J(numeroTexto(nota, "PESO_LIQUIDO"), 20));
    vazias(8);
    for (const char* inf : {"INF1", "INF2", "INF3", "INF4", "INF5"}) {
        linha(J(texto(nota, inf), 80));
        linha();
    }
    vazias(16);
    numero();
    // ESC 2 restores the printer's standard line spacing and takes no parameter, so this CR LF is
    // a real line end. The literal is split because "\x1b2" would be read as a single hex escape;
    // the same goes for the ESC 3 at the top.
    b += "\x1b"
         "2\r\n";
    vazias(14);
    return b;
}

// ---- the output invoice's print ----

FormatoItensNota formatoItensNota(int cod_nfi, const QString& mascaraQtde, const QString& mascaraValor) {
    // With cod_nfi 1 a single value mask serves both unit price and total. Any other code keeps
    // the struct's own masks, which give the unit price four decimals and the total two.
    FormatoItensNota f;
    if (cod_nfi == 1) {
        f.qtde = mascaraQtde;
        f.unitario = f.total = mascaraValor;
    }
    return f;
}

// With a width of 10, "abc defghijklmnopq" gives "abc", "defghijklm" and "nopq". The width must be
// at least 1, as cutting by 0 would never shorten a word.
QStringList quebrarComplemento(const QString& texto, int largura) {
    QStringList r;
    // The two-character breaks come first in the pattern, so a CR LF pair counts as one break, not
    // two.
    static const QRegularExpression quebras(QStringLiteral("\r\n|\n\r|\r|\n"));
    for (const QString& paragrafo : texto.split(quebras)) {
        QString atual;
        // Runs of blanks collapse to one, so text lined up with spaces loses its alignment. The
        // word is a copy because the cut below shortens it.
        for (QString palavra : paragrafo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!atual.isEmpty() && atual.size() + 1 + palavra.size() <= largura) {
                atual += QLatin1Char(' ') + palavra;
                continue;
            }
            if (!atual.isEmpty())
                r << atual;
            while (palavra.size() > largura) {
                r << palavra.left(largura);
                palavra = palavra.mid(largura);
            }
            // The rest of a cut word opens the next line, and following words may still join it.
            atual = palavra;
        }
        if (!atual.trimmed().isEmpty())
            r << atual;
    }
    return r;
}

namespace {

struct ItemImpressao {
    LinhaNotaPapel linha;
    QString complemento, cfop;
    // Kept as a number beside the masked QTDE text, so prepararImpressaoNota can add the
    // quantities up.
    double qtde = 0;
};

QString mascarado(double v, const QString& mascara) {
    return v > 0 ? platform::formatarMascara(v, mascara) : QString();
}

// The invoice's items in item order, each as its item row.
std::vector<ItemImpressao> lerItensImpressao(db::Conexao& conexao, const QString& codigoNota,
                                             const FormatoItensNota& f) {
    // The left join keeps an item whose product is gone from c000025, with its name and unit
    // blank. CODIGO settles the order of items that share an ITEM number.
    db::Consulta q(conexao, QStringLiteral(
                                "select i.CODPRODUTO, p.PRODUTO, p.UNIDADE, i.SERIAL, i.GRADE, i.QTDE, i.UNITARIO, "
                                "i.TOTAL, i.CLASSIFICACAO_FISCAL, i.CST, i.ICMS, i.IPI, i.CFOP, i.CODGRADE, "
                                "i.COMPLEMENTO from c000062 i left join c000025 p on p.CODIGO = i.CODPRODUTO "
                                "where i.CODNOTA = :codigo order by i.ITEM, i.CODIGO"));
    q.param(QStringLiteral("codigo"), codigoNota);
    std::vector<ItemImpressao> itens;
    while (q.proxima()) {
        ItemImpressao i;
        LinhaNotaPapel& l = i.linha;
        l.CODPRODUTO = q.texto(QStringLiteral("CODPRODUTO"));
        // Serial and grid follow the name within one 60-character column, so with a long name they
        // are the part that gets cut off.
        l.PRODUTO = q.texto(QStringLiteral("PRODUTO")) + u' ' + q.texto(QStringLiteral("SERIAL")) + u' ' +
                    q.texto(QStringLiteral("GRADE"));
        i.qtde = q.real(QStringLiteral("QTDE"));
        l.QTDE = mascarado(i.qtde, f.qtde);
        l.UNITARIO = mascarado(q.moeda(QStringLiteral("UNITARIO")).toDouble(), f.unitario);
        l.TOTAL = mascarado(q.moeda(QStringLiteral("TOTAL")).toDouble(), f.total);
        l.CF = q.texto(QStringLiteral("CLASSIFICACAO_FISCAL"));
        l.STR = q.texto(QStringLiteral("CST"));
        l.UN = q.texto(QStringLiteral("UNIDADE"));
        // A zero rate prints as "0", while a zero quantity or price above is left blank.
        l.ICMS = numeroSimplesNota(q.real(QStringLiteral("ICMS")));
        l.IPI = numeroSimplesNota(q.real(QStringLiteral("IPI")));
        i.cfop = q.texto(QStringLiteral("CFOP"));
        l.TEXTO8 = i.cfop;
        l.TEXTO7 = q.texto(QStringLiteral("CODGRADE"));
        i.complemento = q.texto(QStringLiteral("COMPLEMENTO"));
        itens.push_back(std::move(i));
    }
    return itens;
}

}  // namespace

// Totals of 100.00 for 5102 and 50.00 for 6102 with additions of 10.01 give 105.00 and 55.01. Each
// group ends in " / ", the last one included. The empty check also keeps repartir from being asked
// for zero parts.
QString resumoCfop(const std::vector<std::pair<QString, Moeda>>& totais, Moeda acrescimos) {
    if (totais.empty())
        return {};
    // the additions split evenly in cents, the remainder on the last group, so
    // the summary adds up to the items and the additions exactly
    const std::vector<Moeda> partes = core::repartir(acrescimos, static_cast<int>(totais.size()));
    QString r;
    for (size_t k = 0; k < totais.size(); ++k) {
        Moeda total = totais[k].second;
        if (k + 1 == totais.size())
            total = total.arredondar(2);
        r += QStringLiteral(" CFOP ") + totais[k].first + QStringLiteral("  = R$ ") +
             platform::formatarMascara((total + partes[k]).toDouble(), kMascaraValor) + QStringLiteral(" / ");
    }
    return r;
}

ImpressaoNota prepararImpressaoNota(db::Conexao& conexao, db::Conexao& conexaoLocal, const QString& codigoNota,
                                    const ConfigNotaPapel& config, const FormatoItensNota& formato) {
    if (const auto recusa = conferirConfigNotaPapel(config))
        throw core::Erro(*recusa);
    ImpressaoNota imp;
    imp.codigo = codigoNota;
    Moeda desconto, acrescimos;
    {
        db::Consulta q(conexao, QStringLiteral(
                                    "select MOVIMENTO, DESCONTO, DESCONTO_ITEM, OS_TOTAL1, OS_TOTAL2, OS_TOTAL3, "
                                    "OS_TOTAL4, OS_TOTAL5, OS_TOTAL6, FRETE, SEGURO, OUTRAS_DESPESAS, ICMS_SUB, "
                                    "VALOR_TOTAL_IPI, VALOR_TOTAL_IPI_DEV from c000061 where CODIGO = :codigo"));
        q.param(QStringLiteral("codigo"), codigoNota);
        if (!q.proxima())
            throw core::Erro(QStringLiteral("Nota fiscal não encontrada!"));
        imp.movimento = q.texto(QStringLiteral("MOVIMENTO"));
        desconto = q.moeda(QStringLiteral("DESCONTO"));
        // The items' discount is only a fallback: it is used when the header has none, and the two
        // are never added together.
        if (!(desconto > Moeda()))
            desconto = q.moeda(QStringLiteral("DESCONTO_ITEM"));
        // These header amounts are not part of the item totals, so they are summed here for
        // resumoCfop to spread over the CFOP groups.
        for (const char* c : {"OS_TOTAL1", "OS_TOTAL2", "OS_TOTAL3", "OS_TOTAL4", "OS_TOTAL5", "OS_TOTAL6", "FRETE",
                              "SEGURO", "OUTRAS_DESPESAS", "ICMS_SUB", "VALOR_TOTAL_IPI", "VALOR_TOTAL_IPI_DEV"})
            acrescimos += q.moeda(QString::fromLatin1(c));
    }
    const std::vector<ItemImpressao> itens = lerItensImpressao(conexao, codigoNota, formato);
    std::vector<ItemPaginado> paginados;
    QStringList cfops;
    std::vector<std::pair<QString, Moeda>> totaisCfop;
    for (const ItemImpressao& i : itens) {
        paginados.push_back({i.linha, quebrarComplemento(i.complemento)});
        cfops << i.cfop;
        imp.quantidadeTotal += i.qtde;
    }
    {
        // Groups come in CFOP order while listaCfop follows item order, so the summary and the
        // list may start with different codes.
        db::Consulta q(conexao, QStringLiteral("select CFOP, sum(TOTAL) as TOTAL from c000062 where CODNOTA = :codigo "
                                               "group by CFOP order by CFOP"));
        q.param(QStringLiteral("codigo"), codigoNota);
        while (q.proxima())
            totaisCfop.emplace_back(q.texto(QStringLiteral("CFOP")), q.moeda(QStringLiteral("TOTAL")));
    }
    // Only reads were made on the main connection, so the rollback loses nothing and ends their
    // transaction before the local writes begin.
    conexao.desfazer();
    imp.linhas = paginarLinhasNota(paginados, config);

    // The stored row is read first and changed in place, so the fields not set here keep their
    // values. The array counts from 0: LINHA[3] is LINHA4.
    imp.relatorio = core::lerLinhaRelatorio(conexaoLocal);
    imp.relatorio.LINHA[3] = desconto > Moeda() ? QStringLiteral("DESCONTO INCONDICIONAL : R$ ") +
                                                      platform::formatarMascara(desconto.toDouble(), kMascaraValor)
                                                : QString();
    imp.relatorio.LINHA[4] = resumoCfop(totaisCfop, acrescimos);
    imp.relatorio.LINHA[5].clear();
    imp.relatorio.LINHA[7] = listaCfop(cfops);
    core::gravarLinhaRelatorio(conexaoLocal, imp.relatorio);
    gravarLinhasNota(conexaoLocal, imp.linhas);
    return imp;
}

namespace {

// Values have to be added in the order of the field names, TEXTO10 last. It is numbered again here
// because lerLinhasNota sorts by it but does not return it; the result matches what
// gravarLinhasNota stored.
platform::Dataset datasetLinhas(const std::vector<LinhaNotaPapel>& linhas) {
    platform::Dataset d;
    d.nome = QStringLiteral("fsnotafiscal_item");
    for (const ColunaLinha& c : kColunas)
        d.campos << QString::fromLatin1(c.nome);
    d.campos << QStringLiteral("TEXTO10");
    for (size_t r = 0; r < linhas.size(); ++r) {
        QVector<QVariant> v;
        for (const ColunaLinha& c : kColunas)
            v << linhas[r].*c.campo;
        v << core::zerarcodigo(QString::number(r + 1), 6);
        d.linhas.push_back(v);
    }
    return d;
}

}  // namespace

platform::Documento documentoNotaPagina(db::Conexao& conexao, db::Conexao& conexaoLocal, ImpressaoNota& imp) {
    // Opened before anything else, so a missing template stops the route while L000003 is still as
    // the preparation left it.
    const platform::Modelo modelo = platform::abrirModelo(kModeloNotaPagina, platform::SemModelo::Erro);
    const bool entrada = imp.movimento == QLatin1String("E");
    imp.relatorio.LINHA[8] = entrada ? QString() : QStringLiteral("X");
    imp.relatorio.LINHA[9] = entrada ? QStringLiteral("X") : QString();
    // The total quantity travels in a money field of the report row, so it goes through Moeda's
    // conversion from double.
    imp.relatorio.VALOR[0] = Moeda::deDouble(imp.quantidadeTotal);
    core::gravarLinhaRelatorio(conexaoLocal, imp.relatorio);

    platform::Dados dados;
    {
        db::Consulta q(conexao, QStringLiteral(
                                    "select n.*, f.NATUREZA as NATUREZA_CFOP, t.NOME as TRANSPORTADOR, "
                                    "t.CPF as TRANSP_CPF, t.ENDERECO as TRANSP_ENDERECO, t.CIDADE as TRANSP_CIDADE, "
                                    "t.UF as TRANSP_UF, t.RG as TRANSP_RG from c000061 n "
                                    "left join c000030 f on f.CFOP = n.CFOP "
                                    "left join c000010 t on t.CODIGO = n.CODTRANSPORTADOR where n.CODIGO = :codigo"));
        q.param(QStringLiteral("codigo"), imp.codigo);
        dados.definir(core::datasetDeConsulta(QStringLiteral("fsnotafiscal"), q));
    }
    // The dataset was defined just above, so the lookup finds it. Both codes are copied out before
    // more datasets are added, and nothing later relies on this reference.
    const platform::Dataset& nota = *dados.achar(QStringLiteral("fsnotafiscal"));
    const QString cliente = nota.linhas.empty() ? QString() : nota.valor(0, QStringLiteral("CODCLIENTE")).toString();
    const QString transp =
        nota.linhas.empty() ? QString() : nota.valor(0, QStringLiteral("CODTRANSPORTADOR")).toString();
    {
        db::Consulta q(conexao, QStringLiteral("select * from c000007 where CODIGO = :codigo"));
        q.param(QStringLiteral("codigo"), cliente);
        dados.definir(core::datasetDeConsulta(QStringLiteral("fsnotafiscal_cliente"), q));
    }
    {
        db::Consulta q(conexao, QStringLiteral("select * from c000010 where CODIGO = :codigo"));
        q.param(QStringLiteral("codigo"), transp);
        dados.definir(core::datasetDeConsulta(QStringLiteral("fstransportador"), q));
    }
    dados.definir(core::datasetEmitente(conexao));
    conexao.desfazer();
    // The rows come from cl00004, not from imp.linhas. Another print prepared on this local
    // connection in between would therefore show up here under this invoice's header.
    dados.definir(datasetLinhas(lerLinhasNota(conexaoLocal)));
    dados.definir(core::datasetRelatorio(imp.relatorio));
    return platform::montar(modelo, dados);
}

QByteArray documentoNotaTexto(db::Conexao& conexao, db::Conexao& conexaoLocal, const ImpressaoNota& imp,
                              const QTime& hora) {
    OpcoesDocumentoNota o;
    // semValoresIcms and destinatario keep their defaults: the ICMS amounts print, and the
    // recipient is the invoice's own client.
    o.colunaMarca = colunaMarcaNota(imp.movimento);
    o.hora = hora.toString(QStringLiteral("hh:mm:ss"));
    // Uses whatever cl00004 holds at this moment, so the preparation of this same invoice must be
    // the last thing written there.
    const QByteArray doc = montarDocumentoNota(conexao, imp.codigo, lerLinhasNota(conexaoLocal), o);
    conexao.desfazer();
    return doc;
}

// A flat list: no paging, no complement rows, and no serial or grid text after the product name.
// It replaces the rows prepararImpressaoNota stored, so the other routes need a new preparation
// afterwards.
std::vector<LinhaNotaPapel> linhasPersonalizadas(db::Conexao& conexao, db::Conexao& conexaoLocal,
                                                 const QString& codigoNota, const FormatoItensNota& f) {
    std::vector<LinhaNotaPapel> linhas;
    {
        // "is distinct from" keeps items whose CODPRODUTO is null, which a plain <> would drop.
        // The product's classification gets an alias because the item has a column of the same
        // name.
        db::Consulta q(conexao, QStringLiteral(
                                    "select i.CODPRODUTO, p.PRODUTO, p.UNIDADE, i.QTDE, i.UNITARIO, i.TOTAL, "
                                    "i.CLASSIFICACAO_FISCAL, i.CST, i.ICMS, i.IPI, i.CFOP, i.CODGRADE, "
                                    "p.CLASSIFICACAO_FISCAL as CLASSIFICACAO_PRODUTO, p.CSOSN, p.CODBARRA "
                                    "from c000062 i left join c000025 p on p.CODIGO = i.CODPRODUTO "
                                    "where i.CODNOTA = :codigo and i.CODPRODUTO is distinct from '777777' "
                                    "order by i.ITEM, i.CODIGO"));
        q.param(QStringLiteral("codigo"), codigoNota);
        while (q.proxima()) {
            LinhaNotaPapel l;
            l.CODPRODUTO = q.texto(QStringLiteral("CODPRODUTO"));
            l.PRODUTO = q.texto(QStringLiteral("PRODUTO"));
            l.QTDE = mascarado(q.real(QStringLiteral("QTDE")), f.qtde);
            l.UNITARIO = mascarado(q.moeda(QStringLiteral("UNITARIO")).toDouble(), f.unitario);
            l.TOTAL = mascarado(q.moeda(QStringLiteral("TOTAL")).toDouble(), f.total);
            l.CF = q.texto(QStringLiteral("CLASSIFICACAO_FISCAL"));
            l.STR = q.texto(QStringLiteral("CST"));
            l.UN = q.texto(QStringLiteral("UNIDADE"));
            l.ICMS = numeroSimplesNota(q.real(QStringLiteral("ICMS")));
            l.IPI = numeroSimplesNota(q.real(QStringLiteral("IPI")));
            l.TEXTO8 = q.texto(QStringLiteral("CFOP"));
            l.TEXTO7 = q.texto(QStringLiteral("CODGRADE"));
            l.CLASSIFICACAO_FISCAL = q.texto(QStringLiteral("CLASSIFICACAO_PRODUTO"));
            l.TEXTO9 = q.texto(QStringLiteral("CSOSN"));
            l.TEXTO6 = q.texto(QStringLiteral("CODBARRA"));
            linhas.push_back(l);
        }
    }
    {
        // Only the header's DESCONTO counts here; prepararImpressaoNota falls back to
        // DESCONTO_ITEM, this route does not.
        db::Consulta q(conexao, QStringLiteral("select DESCONTO from c000061 where CODIGO = :codigo"));
        q.param(QStringLiteral("codigo"), codigoNota);
        const Moeda desconto = q.proxima() ? q.moeda(QStringLiteral("DESCONTO")) : Moeda();
        if (desconto > Moeda()) {
            LinhaNotaPapel l;
            l.PRODUTO = QStringLiteral("D E S C O N T O ");
            l.TOTAL = platform::formatarMascara(desconto.toDouble(), kMascaraValor);
            linhas.push_back(l);
        }
    }
    conexao.desfazer();
    // The discount row is in the list by now, so it is stored with the highest TEXTO10 and reads
    // back last.
    gravarLinhasNota(conexaoLocal, linhas);
    return linhas;
}

}  // namespace fiscal
