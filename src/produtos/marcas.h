// Brands (c000019), colours (c000129) and sizes (c000128).
#pragma once

#include "produtos/grupos.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace produtos {

struct Marca {
    QString CODIGO, NOME;
    QDateTime DATA;
    QString ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP;
    QString TELEFONE1, TELEFONE2, FAX, CELULAR1, CELULAR2;
    QString CONTATO1, CONTATO2, EMAIL, HOMEPAGE, CNPJ, IE;
};

// "LABORATÓRIOS | Ficha de Cadastro" for a pharmacy (business line 4).
QString tituloMarca(int ramoAtividade);
// The states in the order the brand screen offers them.
const QStringList& listaUFMarca();

std::optional<Marca> lerMarca(db::Conexao& conexao, const QString& codigo);
// Another brand whose name equals `nome` whatever the letter case.
std::optional<Marca> marcaMesmoNome(db::Conexao& conexao, const QString& nome, const QString& excetoCodigo = {});
// The question a new brand with an existing brand's name asks.
QString perguntaMarcaDuplicada(const Marca& existente);

// A CNPJ typed without "/" is stored in the mask "99.999.999/9999-99"; one
// typed with it is kept. An invalid one: core::Erro "CNPJ Inválido!".
QString cnpjMarca(const QString& digitado);
// A CEP typed without "-" is stored as "99999-999".
QString cepMarca(const QString& digitado);

// Checks the name (core::Erro "Favor informar um nome válido para este
// registro!"), CNPJ and CEP, upper-cases name and contacts, lower-cases email
// and home page, and writes the brand in one commit (insert when `nova`).
// Given the row as the screen read it (`lida`), an update over a row changed
// or deleted since raises core::RegistroAlterado.
void gravarMarca(const ConexoesProduto& c, Marca& m, bool nova, const Marca* lida);
void excluirMarca(const ConexoesProduto& c, const QString& codigo);

struct Cor {
    QString CODIGO;  // empty: a new row
    QString NOME, COR;
};
struct Tamanho {
    QString CODIGO;  // empty: a new row
    QString TAMANHO;
};

// A row posted in the grid: new rows draw "000129" / "000128", the colour's
// COR and the size's TAMANHO go to upper case; committed at once. Given the
// row as the grid read it, an update over a row changed or deleted since
// raises core::RegistroAlterado and writes nothing.
void gravarCor(const ConexoesProduto& c, Cor& cor, const Cor* lida);
void gravarTamanho(const ConexoesProduto& c, Tamanho& t, const Tamanho* lido);
// Deleted and committed; logged "Excluiu Cor - NOME / COR", "Excluiu Tamanho".
void excluirCor(const ConexoesProduto& c, const Cor& cor);
void excluirTamanho(const ConexoesProduto& c, const QString& codigo);

}  // namespace produtos
