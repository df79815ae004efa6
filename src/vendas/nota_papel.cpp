#include "vendas/nota_papel.h"

#include "core/codigo_pagina.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/postagem.h"
#include "core/relatorios.h"
#include "core/texto.h"
#include "fiscal/numeracao_nota.h"
#include "platform/impressora_bruta.h"
#include "platform/mascara.h"
#include "vendas/itens_venda.h"

#include <QVariantMap>

namespace vendas {

using core::Moeda;

namespace {

const QString kMascaraValor = QStringLiteral("###,###,##0.00");
const QString kMarcas = QStringLiteral("XXXXXXXXXX");

QString J(const QString& t, int largura, const char* modo = "D") {
    return core::texto_justifica(t, largura, QStringLiteral(" "), QString::fromLatin1(modo));
}

// A float as the form shows a plain number: no trailing zeros, decimal comma.
QString numeroSimples(double v) {
    return QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

// An amount under the mask; 0 prints as nothing, so the field stays blank.
QString valor(const Moeda& m) {
    return m.ehZero() ? QString() : platform::formatarMascara(m.toDouble(), kMascaraValor);
}

}  // namespace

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
    if (c.itensPagina < 0 || c.saltoPagina < c.itensPagina)
        return QStringLiteral("Configuração da nota fiscal inválida: \"Qtde. de Linhas para outra próxima página\" "
                              "(%1) não pode ser menor que \"Itens por Página\" (%2). Corrija nas configurações.")
            .arg(c.saltoPagina)
            .arg(c.itensPagina);
    return std::nullopt;
}

std::vector<LinhaNotaPapel> montarLinhasNota(const std::vector<ItemNotaImpresso>& itens, Moeda desconto,
                                             const ConfigNotaPapel& c) {
    std::vector<LinhaNotaPapel> linhas;
    auto linhaItem = [](const ItemNotaImpresso& i) {
        LinhaNotaPapel l;
        l.CODPRODUTO = i.codproduto;
        l.PRODUTO = i.produto;
        l.QTDE = i.qtde > 0 ? platform::formatarMascara(i.qtde, QStringLiteral("###,###,##0.000")) : QString();
        l.UNITARIO = i.unitario > Moeda() ? platform::formatarMascara(i.unitario.toDouble(), kMascaraValor) : QString();
        l.TOTAL = i.total > Moeda() ? platform::formatarMascara(i.total.toDouble(), kMascaraValor) : QString();
        l.CF = i.classificacao;
        l.STR = i.cst;
        l.UN = i.unidade;
        l.ICMS = numeroSimples(i.icms);
        l.IPI = numeroSimples(i.ipi);
        return l;
    };
    int contador = 1;
    for (const ItemNotaImpresso& i : itens) {
        if (contador == c.itensPagina) {
            // the form is full: the skip rows up to the next form, then the carry-in
            while (contador < c.saltoPagina) {
                ++contador;
                LinhaNotaPapel l;
                if (contador == c.linhaTransporte) {
                    l.TOTAL = QStringLiteral("TRANSPORTAR");
                    l.TEXTO1 = l.TEXTO2 = l.TEXTO3 = l.TEXTO4 = kMarcas;
                } else if (contador == c.linhaSubtotal) {
                    l.TEXTO1 = l.TEXTO2 = l.TEXTO3 = l.TEXTO4 = l.TEXTO6 = kMarcas;
                }
                linhas.push_back(l);
            }
            LinhaNotaPapel transportado;
            transportado.PRODUTO = QStringLiteral("*** T R A N S P O R T A D O ***");
            linhas.push_back(transportado);
            linhas.push_back(linhaItem(i));
            contador = 2;
        } else {
            linhas.push_back(linhaItem(i));
        }
        ++contador;
    }
    // the discount row takes no place of the counter: the last form has one row more
    if (desconto > Moeda()) {
        LinhaNotaPapel l;
        l.PRODUTO = QStringLiteral("D E S C O N T O ");
        l.TOTAL = platform::formatarMascara(desconto.toDouble(), kMascaraValor);
        linhas.push_back(l);
    }
    for (; contador < c.itensPagina; ++contador)
        linhas.push_back({});
    return linhas;
}

namespace {

const char* const kColunasLinha[] = {"CODPRODUTO", "PRODUTO", "CF", "STR", "UN", "QTDE", "UNITARIO", "TOTAL",
                                     "ICMS", "IPI", "TEXTO1", "TEXTO2", "TEXTO3", "TEXTO4", "TEXTO6"};

QString* campo(LinhaNotaPapel& l, int k) {
    QString* campos[] = {&l.CODPRODUTO, &l.PRODUTO, &l.CF, &l.STR, &l.UN, &l.QTDE, &l.UNITARIO, &l.TOTAL,
                         &l.ICMS, &l.IPI, &l.TEXTO1, &l.TEXTO2, &l.TEXTO3, &l.TEXTO4, &l.TEXTO6};
    return campos[k];
}
constexpr int kNumColunasLinha = 15;

// A report database made before the table: it is scratch, so it gets the table
// on first use.
void garantirCl00004(db::Conexao& conexaoLocal) {
    {
        db::Consulta q(conexaoLocal,
                       QStringLiteral("select 1 from rdb$relations where rdb$relation_name = 'CL00004'"));
        if (q.proxima())
            return;
    }
    db::Transacao t(conexaoLocal);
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

void BAPOIOClick(db::Conexao& conexao, db::Conexao& conexaoLocal, const QString& codigoNota,
                 const ConfigNotaPapel& config) {
    if (const auto recusa = conferirConfigNotaPapel(config))
        throw core::Erro(*recusa);
    std::vector<ItemNotaImpresso> itens;
    Moeda desconto;
    {
        db::Consulta q(conexao, QStringLiteral("select DESCONTO from c000061 where CODIGO = :codigo"));
        q.param(QStringLiteral("codigo"), codigoNota);
        if (q.proxima())
            desconto = q.moeda(QStringLiteral("DESCONTO"));
    }
    {
        db::Consulta q(conexao, QStringLiteral("select i.CODPRODUTO, p.PRODUTO, p.UNIDADE, i.CLASSIFICACAO_FISCAL, "
                                               "i.CST, i.QTDE, i.UNITARIO, i.TOTAL, i.ICMS, i.IPI from c000062 i "
                                               "left join c000025 p on p.CODIGO = i.CODPRODUTO "
                                               "where i.CODNOTA = :codigo order by i.CODIGO"));
        q.param(QStringLiteral("codigo"), codigoNota);
        while (q.proxima())
            itens.push_back({q.texto(QStringLiteral("CODPRODUTO")), q.texto(QStringLiteral("PRODUTO")),
                             q.texto(QStringLiteral("UNIDADE")), q.texto(QStringLiteral("CLASSIFICACAO_FISCAL")),
                             q.texto(QStringLiteral("CST")), q.real(QStringLiteral("QTDE")),
                             q.moeda(QStringLiteral("UNITARIO")), q.moeda(QStringLiteral("TOTAL")),
                             q.real(QStringLiteral("ICMS")), q.real(QStringLiteral("IPI"))});
    }
    const std::vector<LinhaNotaPapel> linhas = montarLinhasNota(itens, desconto, config);
    garantirCl00004(conexaoLocal);
    // the rows are this connection's own (a temporary table), so emptying it
    // touches no other workstation's print
    db::Consulta(conexaoLocal, QStringLiteral("delete from cl00004")).executar();
    QStringList colunas, marcadores;
    for (const char* c : kColunasLinha) {
        colunas << QString::fromLatin1(c);
        marcadores << QStringLiteral(":") + QString::fromLatin1(c).toLower();
    }
    db::Consulta& ins = conexaoLocal.preparada(QStringLiteral("insert into cl00004 (%1, TEXTO10) values (%2, :texto10)")
                                                   .arg(colunas.join(QStringLiteral(", ")),
                                                        marcadores.join(QStringLiteral(", "))));
    for (size_t n = 0; n < linhas.size(); ++n) {
        LinhaNotaPapel l = linhas[n];
        for (int k = 0; k < kNumColunasLinha; ++k)
            ins.param(k, *campo(l, k));
        ins.param(kNumColunasLinha, core::zerarcodigo(QString::number(n + 1), 6));
        ins.executar();
    }
    conexaoLocal.confirmar();
}

std::vector<LinhaNotaPapel> lerLinhasNota(db::Conexao& conexaoLocal) {
    QStringList colunas;
    for (const char* c : kColunasLinha)
        colunas << QString::fromLatin1(c);
    db::Consulta q(conexaoLocal,
                   QStringLiteral("select %1 from cl00004 order by TEXTO10").arg(colunas.join(QStringLiteral(", "))));
    std::vector<LinhaNotaPapel> r;
    while (q.proxima()) {
        LinhaNotaPapel l;
        for (int k = 0; k < kNumColunasLinha; ++k)
            *campo(l, k) = q.texto(QString::fromLatin1(kColunasLinha[k]));
        r.push_back(l);
    }
    return r;
}

namespace {

// A row of a table, column by column.
QVariantMap lerRegistro(db::Conexao& conexao, const QString& sql, const QString& codigo) {
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("codigo"), codigo);
    QVariantMap r;
    if (q.proxima())
        for (int i = 0; i < q.colunas(); ++i)
            r.insert(q.nomeColuna(i), q.valor(i));
    return r;
}

QString texto(const QVariantMap& r, const char* coluna) { return r.value(QString::fromLatin1(coluna)).toString(); }

QString dataTexto(const QVariantMap& r, const char* coluna) {
    const QVariant v = r.value(QString::fromLatin1(coluna));
    if (v.isNull() || !v.isValid())
        return {};
    return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

QString numeroTexto(const QVariantMap& r, const char* coluna) {
    const QVariant v = r.value(QString::fromLatin1(coluna));
    return v.isNull() || !v.isValid() ? QString() : numeroSimples(v.toDouble());
}

QString valorTexto(const QVariantMap& r, const char* coluna) {
    const QVariant v = r.value(QString::fromLatin1(coluna));
    return v.isNull() || !v.isValid() ? QString() : valor(Moeda::deDouble(v.toDouble()));
}

}  // namespace

QByteArray montarDocumentoNota(db::Conexao& conexao, const QString& codigoNota, const std::vector<LinhaNotaPapel>& linhas,
                               int colunaMarca, bool superSimples, const QTime& hora,
                               const QString& codigoDestinatario) {
    const QVariantMap nota = lerRegistro(
        conexao,
        QStringLiteral("select n.*, f.NATUREZA as NATUREZA_CFOP from c000061 n left join c000030 f on f.CFOP = n.CFOP "
                       "where n.CODIGO = :codigo"),
        codigoNota);
    if (nota.isEmpty())
        throw core::Erro(QStringLiteral("Nota fiscal não encontrada!"));
    const QVariantMap cliente = lerRegistro(
        conexao,
        QStringLiteral("select NOME, CPF, ENDERECO, BAIRRO, CEP, CIDADE, TELEFONE1, TELEFONE2, UF, RG from c000007 "
                       "where CODIGO = :codigo"),
        codigoDestinatario.isEmpty() ? texto(nota, "CODCLIENTE") : codigoDestinatario);
    const QVariantMap transp = lerRegistro(
        conexao, QStringLiteral("select NOME, CPF, ENDERECO, CIDADE, UF, RG from c000010 where CODIGO = :codigo"),
        texto(nota, "CODTRANSPORTADOR"));

    QByteArray b;
    auto linha = [&b](const QString& t = {}) {
        b += core::paraWindows1252(t);
        b += "\r\n";
    };
    auto vazias = [&](int n) {
        for (int k = 0; k < n; ++k)
            linha();
    };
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
    linha(QString(colunaMarca - 1, QLatin1Char(' ')) + QLatin1Char('X'));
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
          J(texto(cliente, "UF"), 6) + u' ' + J(texto(cliente, "RG"), 38) + u' ' +
          J(hora.toString(QStringLiteral("hh:mm:ss")), 10));
    vazias(5);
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
    for (const LinhaNotaPapel& l : linhas) {
        linha(J(l.CODPRODUTO, 9) + u' ' + J(l.PRODUTO, 59) + u' ' + J(l.CF, 0) + u' ' + J(l.STR, 5) + u' ' +
              J(l.UN, 3) + u' ' + J(l.QTDE, 9, "E") + u' ' + J(l.UNITARIO, 13, "E") + u' ' + J(l.TOTAL, 18, "E") +
              u' ' + J(l.ICMS, 4, "E") + u' ' + J(l.IPI, 3, "E"));
        linha();
    }
    // a Super Simples store prints no ICMS amounts
    auto imposto = [&](const char* coluna, int largura) {
        return J(superSimples ? QString() : valorTexto(nota, coluna), largura, "E");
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
    b += "\x1b"
         "2\r\n";
    vazias(14);
    return b;
}

void imprimirNotaPapel(db::Conexao& conexao, db::Conexao& conexaoLocal, const QString& codigoNota,
                       const ConfigNotaPapel& config, int colunaMarca, bool superSimples, const QString& porta,
                       const QTime& hora) {
    BAPOIOClick(conexao, conexaoLocal, codigoNota, config);
    core::TextoImpressora t;
    t.controle(montarDocumentoNota(conexao, codigoNota, lerLinhasNota(conexaoLocal), colunaMarca, superSimples, hora));
    t.enviar(porta);
}

void gravarNotaPapel(db::Conexao& conexao, const NotaPapel& n) {
    db::Consulta cab(conexao, QStringLiteral(
        "insert into c000061 (CODIGO, CODFILIAL, NUMERO, CFOP, DATA, DATA_SAIDA, HORA, CODCLIENTE, DESCONTO, "
        "SITUACAO, INF1, INF2, INF3, SITUACAO_A, MODELO_NF, SERIE_NF, SIT, MOVIMENTO, VALOR_PRODUTOS, TOTAL_NOTA, "
        "BASE_CALCULO, VALOR_ICMS) values (:codigo, '000001', :numero, :cfop, :data, :data, :hora, :cliente, "
        ":desconto, 1, 'DOCUMENTO EMITIDO POR ME OU EPP', :inf2, "
        "'NAO GERA DIREITO A CREDITO FISCAL DE ICMS E DE ISS', 'A', '01', '', 'N', :movimento, :produtos, :total, "
        ":base, :icms)"));
    cab.param(QStringLiteral("codigo"), n.codigo)
        .param(QStringLiteral("numero"), n.numero)
        .param(QStringLiteral("cfop"), n.cfop)
        .param(QStringLiteral("data"), n.data)
        .param(QStringLiteral("hora"), n.hora)
        .param(QStringLiteral("cliente"), n.codcliente)
        .param(QStringLiteral("desconto"), n.desconto)
        .param(QStringLiteral("inf2"), n.inf2.isEmpty() ? QVariant() : QVariant(n.inf2))
        .param(QStringLiteral("movimento"), n.movimento)
        .param(QStringLiteral("produtos"), n.valorProdutos)
        .param(QStringLiteral("total"), n.totalNota)
        .param(QStringLiteral("base"), n.baseCalculo)
        .param(QStringLiteral("icms"), n.valorIcms);
    cab.executar();
    db::Consulta& it = conexao.preparada(QStringLiteral(
        "insert into c000062 (CODIGO, CODNOTA, CODPRODUTO, QTDE, TOTAL, UNITARIO, CFOP, CST, ICMS, CODLANCAMENTO) "
        "values (:codigo, :nota, :produto, :qtde, :total, :unitario, :cfop, :cst, :icms, 'XXXXXX')"));
    for (const ItemNotaPapel& i : n.itens) {
        it.param(0, i.codigo)
            .param(1, n.codigo)
            .param(2, i.codproduto)
            .param(3, i.qtde)
            .param(4, i.total)
            .param(5, i.qtde != 0 ? i.total / i.qtde : Moeda())
            .param(6, i.cfop)
            .param(7, i.cst)
            .param(8, i.icms);
        it.executar();
    }
}

namespace {
const QString kModeloPapel = QStringLiteral("01");
}  // namespace

QString textoSimplesNota(const QString& vfil_simples, const QString& vfil_ssimples) {
    return vfil_ssimples == QLatin1String("S")  ? QStringLiteral("OPTANTE PELO SUPER SIMPLES")
           : vfil_simples == QLatin1String("S") ? QStringLiteral("OPTANTE PELO SIMPLES NACIONAL")
                                                 : QString();
}

std::optional<QString> pedirNumeroNotaPapel(db::Conexao& conexao, const PedirNumeroNota& pedirNumero,
                                            QString proposto, const QString& jaEscolhido) {
    for (;;) {
        const std::optional<QString> digitado = pedirNumero(proposto);
        if (!digitado)
            return std::nullopt;
        std::optional<QString> recusa = fiscal::conferirNumeroNota(conexao, *digitado, kModeloPapel, QString());
        const QString numero = core::zerarcodigo(digitado->trimmed(), 6);
        if (!recusa && numero == jaEscolhido)
            recusa = QStringLiteral("A nota fiscal de entrada já usa o número %1! Informe outro número.").arg(numero);
        if (!recusa)
            return numero;
        core::dialogos().aviso(QStringLiteral("Atenção"), *recusa);
        proposto = *digitado;
    }
}

std::optional<ParNotas> prepararParNotas(db::Conexao& conexao, db::Conexao& econexao2, const VendaTroca& venda,
                                         const PedirNumeroNota& pedirNumero, const QTime& agora) {
    const qint64 contador = fiscal::numeroNotaAtual(conexao);
    const std::optional<QString> numEntrada =
        pedirNumeroNotaPapel(conexao, pedirNumero, core::zerarcodigo(QString::number(contador), 6), QString());
    if (!numEntrada)
        return std::nullopt;
    // the entry invoice will have raised the counter by one
    const std::optional<QString> numSaida =
        pedirNumeroNotaPapel(conexao, pedirNumero, core::zerarcodigo(QString::number(contador + 1), 6), *numEntrada);
    if (!numSaida)
        return std::nullopt;

    ParNotas par;
    par.codigoVenda = venda.codigo;
    const QString inf2 = textoSimplesNota(venda.vfil_simples, venda.vfil_ssimples);
    int itensEntrada = 0, itensSaida = 0;
    for (const ItemTroca& i : venda.itens) {
        itensEntrada += i.QTDE < 0;
        itensSaida += i.QTDE > 0;
    }
    const QStringList cabecalhos = core::codificaBloco(econexao2, QStringLiteral("000061"), 2);
    const QStringList codItens = core::codificaBloco(econexao2, QStringLiteral("000062"), itensEntrada + itensSaida);
    int proximo = 0;
    auto montar = [&](NotaPapel& n, bool entrada) {
        n.codigo = cabecalhos[entrada ? 0 : 1];
        n.numero = entrada ? *numEntrada : *numSaida;
        n.cfop = entrada ? QStringLiteral("1202") : QStringLiteral("5102");
        n.movimento = entrada ? QStringLiteral("E") : QStringLiteral("S");
        n.data = venda.data;
        n.hora = agora.toString(QStringLiteral("hh:mm"));
        n.codcliente = venda.codcliente;
        n.desconto = entrada ? Moeda() : venda.desconto;
        n.inf2 = inf2;
        for (const ItemTroca& i : venda.itens) {
            if (entrada ? !(i.QTDE < 0) : !(i.QTDE > 0))
                continue;
            ItemNotaPapel it;
            it.codigo = codItens[proximo++];
            it.codproduto = i.CODPRODUTO;
            it.cst = i.CST;
            it.cfop = n.cfop;
            it.qtde = entrada ? -i.QTDE : i.QTDE;
            it.total = entrada ? -i.TOTAL : i.TOTAL;
            it.icms = entrada ? 0 : i.ALIQUOTA;
            n.totalNota += it.total;
            if (!entrada && i.ALIQUOTA > 0) {
                n.baseCalculo += it.total;
                n.valorIcms += it.total * i.ALIQUOTA / 100.0;
            }
            n.itens.push_back(it);
        }
        n.valorProdutos = n.totalNota;
    };
    montar(par.entrada, true);
    montar(par.saida, false);
    return par;
}

void gravarNotasPapel(db::Conexao& conexao, const QString& codigoVenda, const std::vector<NotaPapel>& notas) {
    for (const NotaPapel& n : notas) {
        // The number typed is checked under the counter's row lock, so one
        // another workstation took meanwhile is refused; the counter moves
        // by one from its own value whatever number was typed.
        fiscal::PedidoNumeroNota pedido;
        pedido.digitado = n.numero;
        pedido.avanco = fiscal::AvancoContador::UmAMais;
        pedido.modelo = kModeloPapel;
        try {
            fiscal::tomarNumeroNota(conexao, pedido);
        } catch (const core::Erro& e) {
            // a refusal the user answers with another number, not a failed posting
            throw RecusaVenda(QStringLiteral("Atenção"), e.texto());
        }
        gravarNotaPapel(conexao, n);
    }
    if (notas.empty())
        return;
    db::Consulta q(conexao, QStringLiteral("update c000048 set NUMERO_CUPOM_FISCAL = :numero where CODIGO = :codigo"));
    q.param(QStringLiteral("numero"), notas.back().numero).param(QStringLiteral("codigo"), codigoVenda);
    q.executar();
}

void gravarParNotas(db::Conexao& conexao, const ParNotas& par) {
    gravarNotasPapel(conexao, par.codigoVenda, {par.entrada, par.saida});
}

bool imprimirNotasPapel(db::Conexao& conexao, db::Conexao& conexaoLocal, const std::vector<NotaPapel>& notas,
                        const ImpressaoParNotas& imp) {
    for (size_t k = 0; k < notas.size(); ++k) {
        const NotaPapel& n = notas[k];
        if (k > 0 && imp.avisoEntreNotas)
            imp.avisoEntreNotas();
        for (;;) {
            QString falha;
            try {
                imprimirNotaPapel(conexao, conexaoLocal, n.codigo, imp.config,
                                  n.movimento == QLatin1String("E") ? kColunaMarcaEntrada : kColunaMarcaSaida,
                                  imp.superSimples, imp.porta, imp.hora);
                break;
            } catch (const platform::ErroImpressora& e) {
                falha = e.texto();
            } catch (const core::Erro& e) {
                falha = e.texto();
            } catch (const db::Erro& e) {
                falha = e.texto();
            }
            if (!imp.tentarDeNovo || !imp.tentarDeNovo(falha))
                return false;
        }
    }
    return true;
}

bool imprimirParNotas(db::Conexao& conexao, db::Conexao& conexaoLocal, const ParNotas& par,
                      const ImpressaoParNotas& imp) {
    return imprimirNotasPapel(conexao, conexaoLocal, {par.entrada, par.saida}, imp);
}

std::optional<ParNotas> emitirParNotas(db::Conexao& conexao, db::Conexao& econexao2, db::Conexao& conexaoLocal,
                                       const VendaTroca& venda, const PedirNumeroNota& pedirNumero,
                                       const ImpressaoParNotas& impressao) {
    if (const auto recusa = conferirConfigNotaPapel(impressao.config))
        throw core::Erro(*recusa);
    std::optional<ParNotas> par = prepararParNotas(conexao, econexao2, venda, pedirNumero, impressao.hora);
    if (!par)
        return std::nullopt;
    core::postar(conexao, [&] { gravarParNotas(conexao, *par); });
    imprimirParNotas(conexao, conexaoLocal, *par, impressao);
    return par;
}

}  // namespace vendas
