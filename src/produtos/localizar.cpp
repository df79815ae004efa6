/*
 * Describes, as constant data, how product groups, subgroups and brands are looked up, with one
 * search definition and one list definition for each table. No query runs here: the functions only
 * hand out table names, columns, captions and sort orders. Each builds its definition in a local
 * static on the first call and returns a reference to that same object from then on, so callers
 * share it and need not copy or free it.
 */
#include "produtos/localizar.h"

namespace produtos {

namespace {

using core::ColunaLista;
using core::DefinicaoBusca;
using core::DefinicaoLista;
using core::Referencia;

// Captions such as "CÓDIGO" hold accents, so the bytes are read explicitly as UTF-8.
QString s(const char* t) { return QString::fromUtf8(t); }
ColunaLista col(const char* campo, const char* titulo) { return {s(campo), s(titulo), {}}; }
// The outer order matters: CODIGO goes to slot 1 and the name column to slot 2, the slots that
// limpaAoFechar lists.
std::vector<QStringList> codigoENome(const char* nome) { return {{s("CODIGO")}, {s(nome)}}; }

}  // namespace

const DefinicaoBusca& buscaGrupo() {
    static const DefinicaoBusca d{.lista = {s("c000017"), {col("CODIGO", "CÓDIGO"), col("GRUPO", "GRUPO")}},
                                  .opcoes = {{s("NOME"), s("GRUPO")}, {s("CÓDIGO"), s("CODIGO")}},
                                  .referencia = Referencia::Inicio,
                                  .ordemTudo = s("GRUPO"),
                                  .retornos = codigoENome("GRUPO"),
                                  .limpaAoFechar = {1, 2}};
    return d;
}

const DefinicaoBusca& buscaMarca() {
    static const DefinicaoBusca d{
        .lista = {s("c000019"), {col("CODIGO", "CODIGO"), col("NOME", "NOME"), col("TELEFONE1", "TELEFONE")}},
        .opcoes = {{s("NOME"), s("NOME")}, {s("CÓDIGO"), s("CODIGO")}},
        .referencia = Referencia::Inicio,
        .ordemTudo = s("NOME"),
        .retornos = codigoENome("NOME"),
        .limpaAoFechar = {1, 2}};
    return d;
}

const DefinicaoBusca& buscaSubgrupo() {
    // The only search here with a colunaFiltro, as subgroups belong to a group through CODGRUPO.
    static const DefinicaoBusca d{
        .lista = {s("c000018"), {col("CODIGO", "CÓDIGO"), col("CODGRUPO", "CD.GRUPO"), col("SUBGRUPO", "SUBGRUPO")}},
        .opcoes = {{s("NOME"), s("SUBGRUPO")}, {s("CÓDIGO"), s("CODIGO")}},
        .referencia = Referencia::Inicio,
        .ordemTudo = s("SUBGRUPO"),
        .retornos = codigoENome("SUBGRUPO"),
        .limpaAoFechar = {1, 2},
        .colunaFiltro = s("CODGRUPO")};
    return d;
}

const DefinicaoLista& listaGrupo() {
    // Key and order are both the name column; CODIGO is only displayed.
    static const DefinicaoLista d{.lista = {s("c000017"), {col("CODIGO", "Código"), col("GRUPO", "Nome do Grupo")}},
                                  .chave = s("GRUPO"),
                                  .ordem = s("GRUPO")};
    return d;
}

const DefinicaoLista& listaSubgrupo() {
    static const DefinicaoLista d{.lista = {s("c000018"), {col("CODIGO", "Código"), col("SUBGRUPO", "Subgrupo")}},
                                  .chave = s("SUBGRUPO"),
                                  .ordem = s("SUBGRUPO")};
    return d;
}

const DefinicaoLista& listaMarca() {
    static const DefinicaoLista d{.lista = {s("c000019"), {col("CODIGO", "Código"), col("NOME", "Nome")}},
                                  .chave = s("NOME"),
                                  .ordem = s("NOME")};
    return d;
}

}  // namespace produtos
