/*
 * Builds the text records printed as trade bills, turns them into a report document, and lays out
 * a client's debt statement as printer bytes. Payer, instalment and invoice reference meet in
 * folhaDuplicata. duplicatasIndividuais looks up a reference per instalment, while
 * renegociarEmDuplicatas works out one for the whole run, posts the renegotiation and reads the
 * new instalments back. documentoDuplicatas then pairs each record with the column table, so
 * camposFolha and valoresFolha must keep the same order. montarExtratoBobina is separate: it works
 * only from the data it is given and touches no database.
 */
#include "financeiro/duplicata_receber.h"

#include "core/codigo_pagina.h"
#include "core/relatorios.h"
#include "core/texto.h"
#include "financeiro/extenso.h"
#include "platform/mascara.h"

#include <algorithm>

namespace financeiro {

using core::Moeda;

namespace {

const QString kMascara = QStringLiteral("###,###,##0.00");
// Rounds in Moeda before the conversion to double, so the cents are settled by the money type and
// not by floating point.
QString dinheiro(Moeda v) { return platform::formatarMascara(v.arredondar(2).toDouble(), kMascara); }
// An invalid date gives an empty text, which leaves the printed field blank. The time of day is
// dropped.
QString data(const QDateTime& d) { return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// The record of the sheets and the width of each field.
const std::vector<std::pair<const char*, int>>& camposFolha() {
    // Built on the first call and shared afterwards. The position of each entry matters:
    // datasetDuplicatas takes the value at the same index of valoresFolha. The names become the
    // dataset's column names, so they must match what the template asks for.
    static const std::vector<std::pair<const char*, int>> c = {
        {"emitente_fantasia", 80}, {"emitente_razao", 80},   {"emitente_slogan", 80},     {"emitente_telefone", 40},
        {"emitente_endereco", 100}, {"emitente_cnpj", 25},   {"emitente_ie", 25},         {"data_emissao", 15},
        {"fatura_numero", 30},     {"fatura_valor", 30},     {"duplicata_numero", 30},    {"duplicata_valor", 30},
        {"data_vencimento", 30},   {"desconto", 30},         {"desconto_ate", 30},        {"condicoes_especiais", 50},
        {"sacado_nome", 80},       {"sacado_endereco", 100}, {"sacado_municipio", 40},    {"sacado_uf", 2},
        {"sacado_cep", 15},        {"sacado_praca", 100},    {"sacado_cnpj", 25},         {"sacado_ie", 25},
        {"notas_ficais", 240},     {"extenso", 240}};
    return c;
}

// The 26 values in the exact order of camposFolha. A value out of place would print under another
// field's name without any error, and a missing one would make datasetDuplicatas index past the
// end of the list.
QStringList valoresFolha(const FolhaDuplicata& f) {
    return {f.emitente_fantasia, f.emitente_razao,   f.emitente_slogan,     f.emitente_telefone, f.emitente_endereco,
            f.emitente_cnpj,     f.emitente_ie,      f.data_emissao,        f.fatura_numero,     f.fatura_valor,
            f.duplicata_numero,  f.duplicata_valor,  f.data_vencimento,     f.desconto,          f.desconto_ate,
            f.condicoes_especiais, f.sacado_nome,    f.sacado_endereco,     f.sacado_municipio,  f.sacado_uf,
            f.sacado_cep,        f.sacado_praca,     f.sacado_cnpj,         f.sacado_ie,         f.notas_ficais,
            f.extenso};
}

// The sale an instalment came from, when it still exists.
struct VendaDaParcela {
    QString cupom;
    Moeda total;
};
// Gives nullopt when no sale has this code. Callers then fall back on the instalment's own sale
// code and balance.
std::optional<VendaDaParcela> lerVenda(db::Conexao& conexao, const QString& codvenda) {
    db::Consulta q(conexao, QStringLiteral("select NUMERO_CUPOM_FISCAL, TOTAL from c000048 where CODIGO = :c"));
    q.param(QStringLiteral("c"), codvenda);
    if (!q.proxima())
        return std::nullopt;
    return VendaDaParcela{q.texto(QStringLiteral("NUMERO_CUPOM_FISCAL")), q.moeda(QStringLiteral("TOTAL"))};
}

// Lets the layout code below pass the fill character and the alignment code as plain literals.
QString just(const QString& t, int n, const char* c, const char* tipo) {
    return core::texto_justifica(t, n, QString::fromLatin1(c), QString::fromLatin1(tipo));
}

}  // namespace

// Gives nullopt when no client has the code; renegociarEmDuplicatas turns that into a refusal. The
// field names follow the table's columns.
std::optional<SacadoDuplicata> lerSacadoDuplicata(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, CPF, RG "
                                           "from c000007 where CODIGO = :c"));
    q.param(QStringLiteral("c"), codigo);
    if (!q.proxima())
        return std::nullopt;
    SacadoDuplicata s;
    s.CODIGO = q.texto(QStringLiteral("CODIGO"));
    s.NOME = q.texto(QStringLiteral("NOME"));
    s.ENDERECO = q.texto(QStringLiteral("ENDERECO"));
    s.BAIRRO = q.texto(QStringLiteral("BAIRRO"));
    s.CIDADE = q.texto(QStringLiteral("CIDADE"));
    s.UF = q.texto(QStringLiteral("UF"));
    s.CEP = q.texto(QStringLiteral("CEP"));
    s.CPF = q.texto(QStringLiteral("CPF"));
    s.RG = q.texto(QStringLiteral("RG"));
    return s;
}

// Pure assembly with no database access, so both kinds of run share it. The slogan, the two
// discount fields and the special conditions are not set here and reach the dataset as empty
// texts.
FolhaDuplicata folhaDuplicata(const core::Emitente& e, const SacadoDuplicata& s, const ParcelaDuplicata& p,
                              const ReferenciaFatura& fatura) {
    FolhaDuplicata f;
    f.emitente_fantasia = e.fantasia;
    f.emitente_razao = e.nome;
    f.emitente_telefone = QStringLiteral("Fone: ") + e.telefone;
    f.emitente_endereco = e.endereco + QStringLiteral(" ") + e.bairro + QStringLiteral(" - ") + e.cidade +
                          QStringLiteral("/") + e.uf + QStringLiteral(" - ") + e.cep;
    f.emitente_cnpj = e.cnpj;
    f.emitente_ie = e.ie;
    f.data_emissao = data(p.emissao);
    f.fatura_numero = fatura.numero;
    f.fatura_valor = fatura.valor;
    f.duplicata_numero = p.codigo;
    f.duplicata_valor = dinheiro(p.valor);
    f.data_vencimento = data(p.vencimento);
    f.sacado_nome = s.NOME;
    f.sacado_endereco = s.ENDERECO + QStringLiteral(" ") + s.BAIRRO;
    f.sacado_municipio = s.CIDADE;
    f.sacado_uf = s.UF;
    f.sacado_cep = s.CEP;
    // Filled from the issuer's city and state, not from the payer's.
    f.sacado_praca = e.cidade + QStringLiteral("/") + e.uf;
    // The client table has one column for each document, so CPF and RG supply the fields named for
    // CNPJ and IE.
    f.sacado_cnpj = s.CPF;
    f.sacado_ie = s.RG;
    f.notas_ficais = fatura.notas;
    // an amount the words cannot say prints empty
    f.extenso = ValorPorExtenso(p.valor.arredondar(2)).toUpper();
    return f;
}

// Leaves the notes text empty; only a renegotiation over several instalments fills it.
ReferenciaFatura faturaDaParcela(db::Conexao& conexao, const ParcelaDaLista& parcela) {
    ReferenciaFatura r;
    if (const auto v = lerVenda(conexao, parcela.CODVENDA)) {
        r.numero = v->cupom;
        r.valor = dinheiro(v->total);
    } else {
        r.numero = parcela.CODVENDA;
        r.valor = dinheiro(parcela.restante());
    }
    return r;
}

std::vector<FolhaDuplicata> duplicatasIndividuais(db::Conexao& conexao, const std::vector<ParcelaDaLista>& marcadas,
                                                  const SacadoDuplicata& sacado) {
    // Read once for the whole run. When there is no issuer record the sheets still come out, with
    // empty issuer data.
    const core::Emitente emitente = core::lerEmitente(conexao).value_or(core::Emitente());
    std::vector<FolhaDuplicata> folhas;
    // The amount of a sheet is the instalment's remaining balance, so a partly paid instalment is
    // billed for what is still owed.
    for (const ParcelaDaLista& p : marcadas)
        folhas.push_back(folhaDuplicata(emitente, sacado, {p.CODIGO, p.restante(), p.DATA_EMISSAO, p.DATA_VENCIMENTO},
                                        faturaDaParcela(conexao, p)));
    return folhas;
}

ReferenciaFatura referenciaRenegociacao(db::Conexao& conexao, db::Conexao& ConexaoLocal, const QString& terminal,
                                        const std::vector<ParcelaDaLista>& marcadas) {
    {
        // Clears what an earlier run left for this terminal. The grouping query below selects by
        // terminal alone, so old rows would otherwise enter the notes and the sum.
        db::Consulta d(ConexaoLocal, QStringLiteral("delete from CL00001 where TERMINAL = :t"));
        d.param(QStringLiteral("t"), terminal);
        d.executar();
        ConexaoLocal.confirmar();
    }
    // If an insert fails midway, the rows already committed stay behind until the next run of the
    // same terminal deletes them.
    for (const ParcelaDaLista& p : marcadas) {
        const auto v = lerVenda(conexao, p.CODVENDA);
        db::Consulta i(ConexaoLocal, QStringLiteral("insert into CL00001 (PRODUTO, TOTAL, TERMINAL) values (:p, :v, :t)"));
        i.param(QStringLiteral("p"), v ? v->cupom : p.CODVENDA)
            .param(QStringLiteral("v"), (v ? v->total : p.restante()).toDouble())
            .param(QStringLiteral("t"), terminal);
        i.executar();
        ConexaoLocal.confirmar();
    }
    // The work rows have been refilled by now even when the grouping is not needed. With nothing
    // ticked the reference is blank.
    if (marcadas.size() < 2)
        return marcadas.empty() ? ReferenciaFatura() : faturaDaParcela(conexao, marcadas.front());

    ReferenciaFatura r;
    r.numero = QStringLiteral("VARIAS");
    Moeda soma;
    // Rows with the same number and the same total fall into one group whose amounts are added:
    // two rows of 300.00 under one coupon give a single note of 600.00.
    db::Consulta g(ConexaoLocal, QStringLiteral("select sum(total) total_geral, produto, total\n"
                                                "from cl00001 where terminal = :t\n"
                                                "group by produto, total"));
    g.param(QStringLiteral("t"), terminal);
    while (g.proxima()) {
        const Moeda grupo = g.moeda(QStringLiteral("TOTAL_GERAL"));
        // An entry is the number at width 6, a space, the amount padded to 9 and a space, 17
        // characters in all. The notes column is 240 wide, so it holds 14 whole entries (238
        // characters). rightJustified does not cut, so a longer amount widens its entry.
        r.notas += just(g.texto(QStringLiteral("PRODUTO")), 6, "0", "E") + QLatin1Char(' ') +
                   dinheiro(grupo).rightJustified(9, QLatin1Char(' ')) + QLatin1Char(' ');
        soma += grupo;
    }
    r.valor = dinheiro(soma);
    return r;
}

// The order of steps matters: everything that can refuse for lack of a payer or a bad plan runs
// before renegociar writes the posting.
DuplicatasRenegociadas renegociarEmDuplicatas(Conexoes c, db::Conexao& ConexaoLocal, const Renegociacao& r) {
    conferirRenegociacao(r);
    const auto sacado = lerSacadoDuplicata(c.Conexao, r.codcliente);
    if (!sacado)
        throw Recusa(QStringLiteral("Cliente não encontrado!"));
    // Runs only after the checks above have passed, so a renegotiation refused by them leaves the
    // terminal's work rows alone. An exception here still stops before the posting.
    const ReferenciaFatura fatura = referenciaRenegociacao(c.Conexao, ConexaoLocal, r.terminal, r.marcadas);
    DuplicatasRenegociadas d;
    // The returned code is the CODVENDA under which the new instalments are stored; the query
    // below finds them by it.
    d.codigo = renegociar(c, r);

    const core::Emitente emitente = core::lerEmitente(c.Conexao).value_or(core::Emitente());
    // The sheets are made from the stored instalments and not from the plan in r, so they carry
    // the codes, amounts and dates actually recorded.
    db::Consulta q(c.Conexao, QStringLiteral("select CODIGO, VALOR_ATUAL, DATA_EMISSAO, DATA_VENCIMENTO from c000049 "
                                             "where CODVENDA = :v order by DATA_VENCIMENTO"));
    q.param(QStringLiteral("v"), d.codigo);
    while (q.proxima())
        d.folhas.push_back(folhaDuplicata(emitente, *sacado,
                                          {q.texto(QStringLiteral("CODIGO")), q.moeda(QStringLiteral("VALOR_ATUAL")),
                                           q.dataHora(QStringLiteral("DATA_EMISSAO")),
                                           q.dataHora(QStringLiteral("DATA_VENCIMENTO"))},
                                          fatura));
    q.fechar();
    // Compares the numbers as text, where "10" comes before "9", so the order is numeric only
    // among codes of equal length. Being stable, the sort keeps the query's due date order between
    // equal numbers.
    std::stable_sort(d.folhas.begin(), d.folhas.end(), [](const FolhaDuplicata& a, const FolhaDuplicata& b) {
        return a.duplicata_numero < b.duplicata_numero;
    });
    return d;
}

// Each column is text because amounts and dates were already formatted when the sheet was built.
// The dataset name is the one the template looks up.
platform::Dataset datasetDuplicatas(const std::vector<FolhaDuplicata>& folhas) {
    platform::Dataset d;
    d.nome = QStringLiteral("fsduplicata");
    std::vector<platform::DefinicaoCampo> defs;
    for (const auto& [nome, largura] : camposFolha())
        defs.push_back({QString::fromLatin1(nome), platform::TipoCampo::Texto, largura});
    d.definir(defs);
    for (const FolhaDuplicata& f : folhas) {
        const int i = d.novaLinha();
        const QStringList v = valoresFolha(f);
        // One index serves both lists: column c of camposFolha receives value c of valoresFolha.
        for (size_t c = 0; c < camposFolha().size(); ++c)
            d.gravar(i, QString::fromLatin1(camposFolha()[c].first), v[int(c)]);
    }
    return d;
}

platform::Documento documentoDuplicatas(db::Conexao& conexao, const std::vector<FolhaDuplicata>& folhas) {
    // Opened first, so a missing template raises before any dataset is built.
    const platform::Modelo modelo = platform::abrirModelo(QStringLiteral("rel\\f000150.fr3"), platform::SemModelo::Erro);
    platform::Dados dados;
    dados.definir(datasetDuplicatas(folhas));
    dados.definir(core::datasetEmitente(conexao));
    return platform::montar(modelo, dados);
}

// Lays the statement out for 48 condensed columns. The field widths below are chosen to add up to
// that, so changing one means adjusting its neighbours.
QByteArray montarExtratoBobina(const ExtratoBobina& e) {
    // DC2 ESC G DC4: normal width, double strike; SI ESC H DC4: condensed, plain.
    const QByteArray normal("\x12\x1bG\x14", 4);
    // The hex escape ends before H only because H is not a hex digit. A command letter from A to F
    // would be absorbed into the escape and would need a separate literal.
    const QByteArray condensado("\x0f\x1bH\x14", 4);
    const QString traco(48, QLatin1Char('-'));
    QByteArray b;
    // texts laid out by texto_justifica already hold the printer's bytes as characters
    auto linha = [&](const QByteArray& prefixo, const QString& justificado) {
        // Each line sends its own mode prefix, so it does not depend on the mode the previous line
        // left the printer in.
        b += prefixo;
        b += core::paraWindows1252(justificado);
        b += "\r\n";
    };
    // For plain text that has not gone through just: the accents are removed here before the line
    // is sent.
    auto texto = [&](const QString& t) { linha(condensado, core::tiraacento(t)); };
    const EmpresaRecibo& m = e.empresa;
    linha(normal, just(m.FANTASIA, 25, " ", "C"));
    linha(condensado, just(m.ENDERECO + QStringLiteral(" - ") + m.BAIRRO, 48, " ", "C"));
    linha(condensado, just(m.CIDADE + QLatin1Char('/') + m.UF + QStringLiteral(" - CEP ") + m.CEP, 48, " ", "C"));
    linha(condensado, just(QStringLiteral("Telefone: ") + m.TELEFONE, 48, " ", "C"));
    texto(traco);
    // Added without a line end, so the 17 characters of the title in normal width and the
    // condensed issue date that follows share one printed line.
    b += normal;
    b += "EXTRATO DE DEBITO";
    linha(condensado, QStringLiteral("   Emissao: ") + just(e.hoje.toString(QStringLiteral("dd/MM/yyyy")), 10, " ", "E"));
    texto(traco);
    // 12 for the label, 6 for the code, 1 space and 28 for the name make 47 columns; the two
    // document lines also take 47 (12 + 35).
    linha(condensado, QStringLiteral("Cliente...: ") + just(e.codigo, 6, "0", "E") + QLatin1Char(' ') +
                          just(e.nome, 28, " ", "D"));
    linha(condensado, QStringLiteral("CPF/CNPJ..: ") + just(e.cpf, 35, " ", "D"));
    linha(condensado, QStringLiteral("RG/IE.....: ") + just(e.rg, 35, " ", "D"));
    texto(traco);
    texto(QStringLiteral("DT.COMPRA     VENCIMENTO      DIAS    VALOR - R$"));
    texto(traco);
    Moeda soma;
    for (const LinhaExtrato& l : e.linhas) {
        // The widths 10 + 5 + 10 + 4 + 5 + 14 fill the 48 columns under the heading. When dias has
        // no value its column is padded blank, so the amount stays in place.
        linha(condensado, just(data(l.emissao), 10, " ", "E") + QStringLiteral("     ") +
                              just(data(l.vencimento), 10, " ", "E") + QStringLiteral("    ") +
                              just(l.dias ? QString::number(*l.dias) : QString(), 5, " ", "E") +
                              just(dinheiro(l.restante), 14, " ", "E"));
        // Adds the balance itself, not its printed text; dinheiro rounds the total once at the
        // end.
        soma += l.restante;
    }
    texto(traco);
    // The label takes 36 columns and the amount 12, so the total ends in the same column as the
    // amounts above it.
    linha(condensado, QStringLiteral("TOTAL DO CLIENTE...................:") + just(dinheiro(soma), 12, " ", "E"));
    texto(traco);
    // Feeds the paper by blank lines at the end; zero or a negative setting adds none.
    for (int i = 0; i < e.subirPapel; ++i)
        linha(condensado, QString());
    return b;
}

}  // namespace financeiro
