/*
 * Builds the constant descriptions that tell the search dialogs and list pickers which table to
 * read, which columns to show and which values to hand back. Each public function fills a
 * function-local static on its first call and returns a reference to that one object, so callers
 * share it. In a search definition the position of an entry in retornos is the slot number callers
 * read, counted from 1, and limpaAoFechar lists the slots emptied when the dialog closes without a
 * choice. Table and column names are plain text, so the compiler can't catch a misspelt one.
 */
#include "cadastros/localizar.h"

namespace cadastros {

namespace {

using core::ColunaLista;
using core::DefinicaoBusca;
using core::DefinicaoLista;
using core::Referencia;

// Converts from UTF-8 because headings such as "CÓDIGO" and "SERVIÇO" hold accented letters; a
// Latin-1 conversion would turn each of those letters into two wrong characters.
QString s(const char* t) { return QString::fromUtf8(t); }

// A column with its grid heading; no heading: read for the slots only.
ColunaLista col(const char* campo, const char* titulo = "") { return {s(campo), s(titulo), {}}; }

// Gives each column a slot of its own, in the order passed: {"CODIGO", "NOME"} becomes
// {{"CODIGO"}, {"NOME"}}, so slot 1 is the code and slot 2 the name. Reordering the arguments
// renumbers the slots that callers read. A slot made of two columns can't be written this way;
// buscaCliente, which has one, spells its list out.
std::vector<QStringList> retornos(std::initializer_list<const char*> colunas) {
    std::vector<QStringList> r;
    for (const char* c : colunas)
        r.push_back({s(c)});
    return r;
}

}  // namespace

// Slot 3 joins two columns, ENDERECO and BAIRRO, so the later slots run one behind the columns:
// CIDADE is slot 4 and RG slot 10. Only slots 1 and 2 are emptied on close, so a value in slots 3
// to 10 is no sign that a client was chosen. The FANTASIA choice searches the column APELIDO.
const DefinicaoBusca& buscaCliente() {
    // The language runs this initialiser once, on the first call, even when several threads arrive
    // together. The object is const and shared, so a caller that needs a variation has to change a
    // copy.
    static const DefinicaoBusca d{
        .lista = {s("c000007"),
                  {col("CODIGO", "CODIGO"), col("NOME", "NOME"), col("APELIDO", "FANTASIA"), col("CIDADE", "CIDADE"),
                   col("BAIRRO", "BAIRRO"), col("TELEFONE1", "TELEFONE1"), col("TELEFONE2", "TELEFONE2"),
                   col("CPF", "CPF/CNPJ"), col("ENDERECO"), col("NUMERO"), col("CEP"), col("COMPLEMENTO"),
                   col("UF"), col("CELULAR"), col("LIMITE"), col("CODCONVENIO"), col("CODREGIAO"),
                   col("CODVENDEDOR"), col("RG")}},
        .opcoes = {{s("NOME"), s("NOME")},
                   {s("CODIGO"), s("CODIGO")},
                   {s("CPF/CNPJ"), s("CPF"), true},
                   {s("RG/IE"), s("RG")},
                   {s("FANTASIA"), s("APELIDO")}},
        .referencia = Referencia::Parte,
        .colunaPreset = s("NOME"),
        .retornos = {{s("CODIGO")},
                     {s("NOME")},
                     {s("ENDERECO"), s("BAIRRO")},
                     {s("CIDADE")},
                     {s("UF")},
                     {s("CPF")},
                     {s("CODCONVENIO")},
                     {s("CODREGIAO")},
                     {s("CODVENDEDOR")},
                     {s("RG")}},
        .limpaAoFechar = {1, 2}};
    return d;
}

// The tax number lives in the column CNPJ here, while the client and employee tables name it CPF;
// the "CPF/CNPJ" choice therefore points at a different column from the one in buscaCliente.
const DefinicaoBusca& buscaFornecedor() {
    static const DefinicaoBusca d{
        .lista = {s("c000009"),
                  {col("CODIGO", "CÓDIGO"), col("NOME", "NOME/RAZÃO SOCIAL"), col("FANTASIA", "FANTASIA"),
                   col("CNPJ", "CNPJ/CPF")}},
        .opcoes = {{s("NOME"), s("NOME")},
                   {s("CODIGO"), s("CODIGO")},
                   {s("CPF/CNPJ"), s("CNPJ"), true},
                   {s("FANTASIA"), s("FANTASIA")}},
        .referencia = Referencia::Parte,
        .colunaPreset = s("NOME"),
        .retornos = retornos({"CODIGO", "NOME"}),
        .limpaAoFechar = {1, 2}};
    return d;
}

// TELEFONE has no heading, yet it must stay in the column list because slot 3 returns it. Text is
// matched from the beginning of the value (Referencia::Inicio), not anywhere inside it as for
// clients and suppliers.
const DefinicaoBusca& buscaFuncionario() {
    static const DefinicaoBusca d{
        .lista = {s("c000008"),
                  {col("CODIGO", "CÓDIGO"), col("NOME", "NOME"), col("CPF", "CPF/CNPJ"), col("RG", "RG/IE"),
                   col("FUNCAO", "FUNÇÃO"), col("TELEFONE")}},
        .opcoes = {{s("NOME"), s("NOME")}, {s("CODIGO"), s("CODIGO")}, {s("CPF"), s("CPF"), true}},
        .referencia = Referencia::Inicio,
        .retornos = retornos({"CODIGO", "NOME", "TELEFONE"}),
        .limpaAoFechar = {1, 2, 3}};
    return d;
}

// The slots don't follow the grid's order: the grid ends in IBGE, MUNICIPIO, ESTADO, while slot 4
// is ESTADO, slot 5 IBGE and slot 6 MUNICIPIO. Moving a grid column is harmless to callers, but
// moving a name inside retornos is not.
const DefinicaoBusca& buscaCidade() {
    static const DefinicaoBusca d{
        .lista = {s("c000006"),
                  {col("CODIGO", "CÓDIGO"), col("CIDADE", "CIDADE"), col("UF", "UF"), col("IBGE", "IBGE"),
                   col("MUNICIPIO", "MUNICÍPIO"), col("ESTADO", "ESTADO")}},
        .opcoes = {{s("CIDADE"), s("CIDADE")}, {s("CÓDIGO"), s("CODIGO")}},
        .referencia = Referencia::Inicio,
        .ordemTudo = s("CIDADE"),
        .colunaPreset = s("CIDADE"),
        .retornos = retornos({"CODIGO", "CIDADE", "UF", "ESTADO", "IBGE", "MUNICIPIO"}),
        .limpaAoFechar = {1, 2, 3, 4, 5, 6}};
    return d;
}

// Slots: CODIGO, NOME, DIA_FECHAMENTO, CNPJ; Esc from the box empties them.
const DefinicaoBusca& buscaConvenio() {
    // DIA_FECHAMENTO carries no heading but fills slot 3, so removing it as an unseen column would
    // leave that slot without a source.
    static const DefinicaoBusca d{
        .lista = {s("c000071"),
                  {col("CODIGO", "CÓDIGO"), col("NOME", "NOME"), col("CNPJ", "CNPJ"), col("DIA_FECHAMENTO")}},
        .opcoes = {{s("NOME"), s("NOME")}, {s("CÓDIGO"), s("CODIGO")}},
        .referencia = Referencia::Inicio,
        .ordemTudo = s("NOME"),
        .colunaPreset = s("NOME"),
        .retornos = retornos({"CODIGO", "NOME", "DIA_FECHAMENTO", "CNPJ"}),
        .limpaAoFechar = {1, 2, 3, 4}};
    return d;
}

// The "CÓDIGO" choice searches the column CNAE, the activity code people know, and not the table's
// own CODIGO. Both are returned: CODIGO in slot 1 as the row's key, CNAE in slot 2. Closing also
// empties slot 4, which this lookup never fills.
const DefinicaoBusca& buscaCnae() {
    static const DefinicaoBusca d{
        .lista = {s("CNAE"), {col("CODIGO", "CÓDIGO"), col("CNAE", "CNAE"), col("DESCRICAO", "DESCRIÇÃO")}},
        .opcoes = {{s("DESCRICAO"), s("DESCRICAO")}, {s("CÓDIGO"), s("CNAE")}},
        .referencia = Referencia::Inicio,
        .ordemTudo = s("DESCRICAO"),
        .colunaPreset = s("DESCRICAO"),
        .retornos = retornos({"CODIGO", "CNAE", "DESCRICAO"}),
        .limpaAoFechar = {1, 2, 3, 4}};
    return d;
}

// The company's name is the column FILIAL, under the heading "NOME DA EMPRESA". Closing empties
// slot 3 as well, though a choice fills only slots 1 and 2, so a caller must not keep a value of
// its own there across the dialog.
const DefinicaoBusca& buscaEmpresa() {
    static const DefinicaoBusca d{.lista = {s("c000004"), {col("CODIGO", "CODIGO"), col("FILIAL", "NOME DA EMPRESA")}},
                                  .opcoes = {{s("FILIAL"), s("FILIAL")}, {s("CÓDIGO"), s("CODIGO")}},
                                  .referencia = Referencia::Inicio,
                                  .ordemTudo = s("FILIAL"),
                                  .colunaPreset = s("FILIAL"),
                                  .retornos = retornos({"CODIGO", "FILIAL"}),
                                  .limpaAoFechar = {1, 2, 3}};
    return d;
}

// PLACA can be searched and is shown, but only CODIGO and NOME come back; a caller that needs the
// plate has to read it by the code in slot 1.
const DefinicaoBusca& buscaTransportador() {
    static const DefinicaoBusca d{
        .lista = {s("c000010"),
                  {col("CODIGO", "CÓDIGO"), col("NOME", "TRANSPORTADOR / MOTORISTA"), col("PLACA", "PLACA"),
                   col("UF", "UF"), col("CPF", "CPF/CNPJ"), col("RG", "RG/IE")}},
        .opcoes = {{s("NOME"), s("NOME")}, {s("CODIGO"), s("CODIGO")}, {s("PLACA"), s("PLACA")}},
        .referencia = Referencia::Parte,
        .retornos = retornos({"CODIGO", "NOME"}),
        .limpaAoFechar = {1, 2}};
    return d;
}

// The choice labelled "NOME" searches SERVICO, since the table has no heading of that name. VALOR
// in slot 3 is not emptied on close, so test slot 1 before using the price.
const DefinicaoBusca& buscaServico() {
    static const DefinicaoBusca d{
        .lista = {s("c000011"), {col("CODIGO", "CODIGO"), col("SERVICO", "SERVIÇO"), col("VALOR", "VALOR")}},
        .opcoes = {{s("NOME"), s("SERVICO")}, {s("CÓDIGO"), s("CODIGO")}},
        .referencia = Referencia::Inicio,
        .retornos = retornos({"CODIGO", "SERVICO", "VALOR"}),
        .limpaAoFechar = {1, 2}};
    return d;
}

// The label "NOME" again stands for another column, GRUPO, which also orders the full listing.
const DefinicaoBusca& buscaGrupoServico() {
    static const DefinicaoBusca d{.lista = {s("c000012"), {col("CODIGO", "CÓDIGO"), col("GRUPO", "GRUPO")}},
                                  .opcoes = {{s("NOME"), s("GRUPO")}, {s("CÓDIGO"), s("CODIGO")}},
                                  .referencia = Referencia::Inicio,
                                  .ordemTudo = s("GRUPO"),
                                  .retornos = retornos({"CODIGO", "GRUPO"}),
                                  .limpaAoFechar = {1, 2}};
    return d;
}

// Reads c000063, a different table from the c000054 of buscaVeiculo, so a code from one lookup
// means nothing in the other. The definition sets no filtro: by itself it does not narrow the rows
// to one client.
const DefinicaoBusca& buscaClienteVeiculo() {
    static const DefinicaoBusca d{
        .lista = {s("c000063"), {col("CODIGO", "Código"), col("VEICULO", "Veículo"), col("PLACA", "Placa")}},
        .opcoes = {{s("NOME"), s("VEICULO")}, {s("CÓDIGO"), s("CODIGO")}, {s("PLACA"), s("PLACA")}},
        .referencia = Referencia::Inicio,
        .ordemTudo = s("VEICULO"),
        .retornos = retornos({"CODIGO", "VEICULO", "PLACA"}),
        .limpaAoFechar = {1, 2}};
    return d;
}

// Matches text anywhere in the value, where buscaClienteVeiculo matches only its beginning: "GOL"
// finds "VW GOL" here but not there. Slot 3, the plate, is left out of the emptying on close.
const DefinicaoBusca& buscaVeiculo() {
    static const DefinicaoBusca d{
        .lista = {s("c000054"), {col("CODIGO", "CÓDIGO"), col("NOME", "NOME"), col("PLACA", "PLACA")}},
        .opcoes = {{s("NOME"), s("NOME")}, {s("CÓDIGO"), s("CODIGO")}, {s("PLACA"), s("PLACA")}},
        .referencia = Referencia::Parte,
        .ordemTudo = s("NOME"),
        .retornos = retornos({"CODIGO", "NOME", "PLACA"}),
        .limpaAoFechar = {1, 2}};
    return d;
}

// The pickers list their table in code order, as it was stored.

const DefinicaoLista& listaRegiao() {
    static const DefinicaoLista d{.lista = {s("c000005"), {col("CODIGO", "Código"), col("REGIAO", "Região")}},
                                  .chave = s("REGIAO"),
                                  .ordem = s("CODIGO")};
    return d;
}

// Lists c000008 without a condition, so employees who are not active or not salesmen appear too;
// listaVendedor is the narrowed list over the same table.
const DefinicaoLista& listaFuncionario() {
    static const DefinicaoLista d{.lista = {s("c000008"), {col("CODIGO", "Código"), col("NOME", "Nome")}},
                                  .chave = s("NOME"),
                                  .ordem = s("CODIGO")};
    return d;
}

// Ordered by name, unlike the other pickers over people, which go by code. A row with a null
// SITUACAO or F_VENDEDOR is left out, because comparing null with 1 is not true in SQL.
const DefinicaoLista& listaVendedor() {
    static const DefinicaoLista d{.lista = {s("c000008"), {col("CODIGO", "Código"), col("NOME", "Nome")}},
                                  .chave = s("NOME"),
                                  .ordem = s("NOME"),
                                  .condicao = s("SITUACAO = 1 and F_VENDEDOR = 1")};
    return d;
}

// Shows the column NOME under the heading "VEÍCULO"; the key stays NOME, the column's name and not
// its title.
const DefinicaoLista& listaVeiculo() {
    static const DefinicaoLista d{
        .lista = {s("c000054"), {col("CODIGO", "CÓDIGO"), col("NOME", "VEÍCULO"), col("PLACA", "PLACA")}},
        .chave = s("NOME"),
        .ordem = s("CODIGO")};
    return d;
}

const DefinicaoLista& listaSetor() {
    static const DefinicaoLista d{.lista = {s("c000052"), {col("CODIGO", "Código"), col("SETOR", "Setor")}},
                                  .chave = s("SETOR"),
                                  .ordem = s("CODIGO")};
    return d;
}

// Callers read CODIGO, CONTA, CODBANCO, AGENCIA and SALDO of the row.
const DefinicaoLista& listaContaCorrente() {
    // BANCO is not a column of c000041 but a subselect given as the column's expression, matching
    // the bank's NUMERO to the account's CODBANCO. "first 1" keeps it to a single value, since a
    // subselect used as a column fails when it yields two rows; an account without a matching bank
    // gets null. The expression names c000041 directly, so it depends on the list reading that
    // table without an alias.
    static const DefinicaoLista d{
        .lista = {s("c000041"),
                  {col("CONTA", "Conta"),
                   {s("BANCO"), s("Banco"),
                    s("(select first 1 b.BANCO from c000013 b where b.NUMERO = c000041.CODBANCO)")},
                   col("AGENCIA", "Agência"), col("TITULAR", "Titular"), col("CODIGO"), col("CODBANCO"),
                   col("SALDO")}},
        .chave = s("CONTA"),
        .ordem = s("CODIGO")};
    return d;
}

// The grid begins with NOME, yet the rows come in CODIGO order; column order and row order are set
// separately.
const DefinicaoLista& listaCliente() {
    static const DefinicaoLista d{
        .lista = {s("c000007"),
                  {col("NOME", "NOME"), col("CODIGO", "CÓDIGO"), col("CPF", "CPF/CNPJ"), col("ENDERECO", "ENDEREÇO")}},
        .chave = s("NOME"),
        .ordem = s("CODIGO")};
    return d;
}

const DefinicaoLista& listaFornecedor() {
    static const DefinicaoLista d{.lista = {s("c000009"), {col("CODIGO", "Código"), col("NOME", "Nome")}},
                                  .chave = s("NOME"),
                                  .ordem = s("CODIGO")};
    return d;
}

const DefinicaoLista& listaTransportador() {
    static const DefinicaoLista d{.lista = {s("c000010"), {col("CODIGO", "Código"), col("NOME", "Nome")}},
                                  .chave = s("NOME"),
                                  .ordem = s("CODIGO")};
    return d;
}

// The picker over the table that buscaGrupoServico searches; a renamed column of c000012 has to be
// changed in both definitions.
const DefinicaoLista& listaGrupoServico() {
    static const DefinicaoLista d{.lista = {s("c000012"), {col("CODIGO", "Código"), col("GRUPO", "Grupo")}},
                                  .chave = s("GRUPO"),
                                  .ordem = s("CODIGO")};
    return d;
}

}  // namespace cadastros
