/*
 * Describes the fiscal lookups in the form core/localizar.h expects: search definitions for CFOP,
 * CST, document model and CSOSN, and lists for NCM and state rates. Most are fixed and live in
 * function-local statics returned by reference. The CFOP lookup keeps three variants built by one
 * helper and picks one by direction, while the rate list depends on the state and is built anew
 * and returned by value.
 */
#include "cadastros/localizar_fiscal.h"

#include "cadastros/tabelas_fiscais.h"

namespace fiscal {

namespace {

using core::ColunaLista;
using core::DefinicaoBusca;
using core::Referencia;

QString s(const char* t) { return QString::fromUtf8(t); }
ColunaLista col(const char* campo, const char* titulo = "") { return {s(campo), s(titulo), {}}; }

// Builds a CFOP definition around an SQL condition. The value 1 for :tipo_entrada is bound by
// name, so a filtro that doesn't mention it needs parametrosFiltro cleared, as the variant for all
// CFOPs does. The text goes into the statement as it stands: pass constants only.
DefinicaoBusca cfop(const char* filtro) {
    return DefinicaoBusca{.lista = {s("c000030"),
                                    {col("CFOP", "CFOP"), col("NATUREZA", "NATUREZA DA OPERAÇÃO"),
                                     col("SIMPLIFICADO", "SIMPLIFICADO")}},
                          .opcoes = {{s("NATUREZA"), s("NATUREZA")}, {s("CFOP"), s("CFOP")}},
                          .referencia = Referencia::Parte,
                          .ordemTudo = s("NATUREZA"),
                          .retornos = {{s("CFOP")}, {s("NATUREZA")}},
                          .limpaAoFechar = {1, 2, 3, 4},
                          .filtro = s(filtro),
                          .parametrosFiltro = {{s("tipo_entrada"), 1}}};
}

}  // namespace

const DefinicaoBusca& buscaCfop(DirecaoCfop direcao) {
    static const DefinicaoBusca entrada = cfop("CFOP is not null and TIPO = :tipo_entrada");
    // "is distinct from" treats null as a value, so a CFOP with no TIPO is listed here; with "<>"
    // it would appear in neither direction. Together the two filters cover each row that has a
    // CFOP, exactly once.
    static const DefinicaoBusca saida = cfop("CFOP is not null and TIPO is distinct from :tipo_entrada");
    // The lambda lets the definition be altered before it becomes const: the copy loses its
    // parameter because this condition has no :tipo_entrada to bind.
    static const DefinicaoBusca todas = [] {
        DefinicaoBusca d = cfop("CFOP is not null");
        d.parametrosFiltro.clear();
        return d;
    }();
    // There is no default label, so compilers can warn when a new direction is left out of the
    // switch. Todas leaves it and reaches the return below.
    switch (direcao) {
    case DirecaoCfop::Entrada: return entrada;
    case DirecaoCfop::Saida: return saida;
    case DirecaoCfop::Todas: break;
    }
    return todas;
}

const DefinicaoBusca& buscaCst() {
    static const DefinicaoBusca d{.lista = {s("c000083"), {col("CODIGO", "CST"), col("SITUACAO", "DESCRIÇÃO")}},
                                  .opcoes = {{s("DESCRIÇÃO"), s("SITUACAO")}, {s("CÓDIGO"), s("CODIGO")}},
                                  .referencia = Referencia::Inicio,
                                  .ordemTudo = s("SITUACAO"),
                                  .colunaPreset = s("SITUACAO"),
                                  .retornos = {{s("CODIGO")}, {s("SITUACAO")}},
                                  .limpaAoFechar = {1, 2, 3, 4}};
    return d;
}

// The grid's "Código" is SINTEGRA, not the table's CODIGO. CODIGO has no heading but fills slot 1,
// while the code the user sees comes back in slot 4; don't take one for the other.
const DefinicaoBusca& buscaModelo() {
    static const DefinicaoBusca d{
        .lista = {s("c000082"),
                  {col("SINTEGRA", "Código"), col("MODELO", "Descrição"), col("SIGLA", "SIGLA"), col("CODIGO")}},
        .opcoes = {{s("MODELO"), s("MODELO")}, {s("SIGLA"), s("SIGLA")}},
        .referencia = Referencia::Parte,
        .ordemTudo = s("MODELO"),
        .colunaPreset = s("MODELO"),
        .retornos = {{s("CODIGO")}, {s("MODELO")}, {s("SIGLA")}, {s("SINTEGRA")}},
        .limpaAoFechar = {1, 2, 3, 4}};
    return d;
}

// Orders and presets by CODIGO where buscaCst uses the description, although the description is
// the first choice in the options here too.
const DefinicaoBusca& buscaCsosn() {
    static const DefinicaoBusca d{.lista = {s("CSOSN"), {col("CODIGO", "CÓDIGO"), col("DESCRICAO", "DESCRIÇÃO")}},
                                  .opcoes = {{s("DESCRICAO"), s("DESCRICAO")}, {s("CÓDIGO"), s("CODIGO")}},
                                  .referencia = Referencia::Inicio,
                                  .ordemTudo = s("CODIGO"),
                                  .colunaPreset = s("CODIGO"),
                                  .retornos = {{s("CODIGO")}, {s("DESCRICAO")}},
                                  .limpaAoFechar = {1, 2, 3, 4}};
    return d;
}

// The code itself is both key and order. UNIDADE has no heading: it is read with the row but not
// shown.
const core::DefinicaoLista& listaNcm() {
    static const core::DefinicaoLista d{
        .lista = {s("NCM"), {col("NCM", "NCM"), col("DESCRICAO", "DESCRIÇÃO"), col("CEST", "CEST"), col("UNIDADE")}},
        .chave = s("NCM"),
        .ordem = s("NCM")};
    return d;
}

// Returned by value because the columns change with uf; a static would keep the first state asked
// for.
core::DefinicaoLista listaAliquota(const QString& uf) {
    core::DefinicaoLista d{.lista = {s("c000023"), {col("CODIGO", "CODIGO")}}, .chave = s("CODIGO"), .ordem = s("CODIGO")};
    const QString coluna = colunaAliquota(uf);
    // The column name comes from colunaAliquota and never straight from uf, which only reaches the
    // title, trimmed and in upper case: " to " gives "ICMS - TO". An empty name adds no column, so
    // the list keeps CODIGO alone.
    if (!coluna.isEmpty())
        d.lista.colunas.push_back({coluna, QStringLiteral("ICMS - ") + uf.trimmed().toUpper(), {}});
    return d;
}

}  // namespace fiscal
