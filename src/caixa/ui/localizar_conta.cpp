// The chart-of-accounts lookups.
#include "caixa/ui/localizar_conta.h"

#include "core/localizar.h"
#include "core/modulo.h"
#include "core/ui/localizar.h"

namespace caixa {

namespace {

const QString kTitulo = QStringLiteral("PLANO DE CONTAS | Localizar");

// Both lookups share this column list, and contaDe reads a row back by the same names. NIVEL and
// TIPO carry an empty title but must stay listed, since contaDe fills Conta from them.
core::TabelaLista tabela() {
    return {QStringLiteral("c000035"),
            {{QStringLiteral("CLASSIFICACAO"), QStringLiteral("CLASSIFICAÇÃO"), {}},
             {QStringLiteral("CONTA"), QStringLiteral("NOME"), {}},
             {QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), {}},
             {QStringLiteral("NIVEL"), QString(), {}},
             {QStringLiteral("TIPO"), QString(), {}}}};
}

// A name absent from the row yields an empty text or 0 instead of an error, so a column renamed in
// one place only would go unnoticed here.
Conta contaDe(const QVariantMap& linha) {
    Conta c;
    c.codigo = linha.value(QStringLiteral("CODIGO")).toString();
    c.conta = linha.value(QStringLiteral("CONTA")).toString();
    c.classificacao = linha.value(QStringLiteral("CLASSIFICACAO")).toString();
    c.nivel = linha.value(QStringLiteral("NIVEL")).toInt();
    c.tipo = linha.value(QStringLiteral("TIPO")).toInt();
    return c;
}

}  // namespace

std::optional<Conta> Tfrmxloc_CONTA(const FiltroConta& filtro, QWidget* pai) {
    core::DefinicaoBusca def;
    def.lista = tabela();
    def.opcoes = {{QStringLiteral("NOME"), QStringLiteral("CONTA")},
                  {QStringLiteral("CODIGO"), QStringLiteral("CODIGO")},
                  {QStringLiteral("CLASSIFICAÇÃO"), QStringLiteral("CLASSIFICACAO")}};
    def.ordemTudo = QStringLiteral("CLASSIFICACAO");
    def.retornos = {{QStringLiteral("CODIGO")}, {QStringLiteral("NIVEL")}, {QStringLiteral("CLASSIFICACAO")}};
    def.limpaAoFechar = {1, 2};
    QStringList condicoes;
    // A filter field left at 0 adds no condition. With tipo = 2 and nivelMenorQue = 3 the filter
    // becomes "TIPO = :filtro_tipo and NIVEL < :filtro_nivel", with the values in parametrosFiltro
    // under those names; with both at 0 it stays empty.
    if (filtro.tipo) {
        condicoes << QStringLiteral("TIPO = :filtro_tipo");
        def.parametrosFiltro.insert(QStringLiteral("filtro_tipo"), filtro.tipo);
    }
    if (filtro.nivelMenorQue) {
        condicoes << QStringLiteral("NIVEL < :filtro_nivel");
        def.parametrosFiltro.insert(QStringLiteral("filtro_nivel"), filtro.nivelMenorQue);
    }
    def.filtro = condicoes.join(QStringLiteral(" and "));
    core::DialogoLocalizar janela(def, kTitulo, pai);
    janela.exec();
    // Closing without a choice empties vretorno1, so both tests must pass before the row is read;
    // a row with an empty CODIGO also counts as no choice.
    if (!janela.escolhido() || core::frmmodulo().vretorno1.isEmpty())
        return std::nullopt;
    return contaDe(*janela.escolhido());
}

std::optional<Conta> Tfrmloc_conta(QWidget* pai) {
    core::DefinicaoLista def;
    def.lista = tabela();
    def.chave = QStringLiteral("CONTA");
    def.ordem = QStringLiteral("CONTA");
    core::ListaLocalizar janela(def, kTitulo, pai, {true, true, false});
    janela.exec();
    const auto linha = janela.escolhido();
    if (!linha)
        return std::nullopt;
    Conta c = contaDe(*linha);
    // Reached only with a chosen row. On cancel this function has already returned without writing
    // the vretorno fields, so callers must test the result and not those fields.
    auto& m = core::frmmodulo();
    m.vretorno1 = c.codigo;
    m.vretorno2 = QString::number(c.nivel);
    m.vretorno3 = c.classificacao;
    m.vretorno4 = c.conta;
    return c;
}

}  // namespace caixa
