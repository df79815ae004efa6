// The stores of the server's main file, the database file of each store, the
// emitting company that mirrors the last store saved, and the branch list.
#pragma once

#include "db/conexao.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace core {

class Tfrmmodulo;

extern const QString kArquivoServidor;    // "C:\Ombrisa\Server\BD\BASE.fdb"
extern const QString kArquivoReferencia;  // "C:\Ombrisa\Server\BD\BASEREF.fdb"

struct Loja {
    QString codigo, filial, cnpj, ie, contribuinteIpi, substitutoTributario, optanteSimples, optanteSuperSimples,
        empresaEstadual;
};

// The stores in code order.
QList<Loja> lerLojas(db::Conexao& conexao);

// The one name of a store's database: "C:\Ombrisa\Server\BD\BASE" + the
// CNPJ's characters + ".fdb". Punctuation never reaches the path.
QString arquivoBancoLoja(const QString& cnpj);

// A whole row by column name (the company screen edits every column).
using CamposRegistro = QMap<QString, QVariant>;

// The columns of a table in their order, as the database has them.
QStringList colunasTabela(db::Conexao& conexao, const QString& tabela);

QStringList codigosLojas(db::Conexao& conexao);
CamposRegistro lerLoja(db::Conexao& conexao, const QString& codigo);
// Every column of the emitting company's row, by name (empty: no row).
CamposRegistro lerRegistroEmitente(db::Conexao& conexao);

// A new store as "Incluir" fills it: the next code of "000004", TIPO 1, the
// yes/no flags "N" and IPI, ISS 0.
CamposRegistro novaLoja(db::Conexao& econexao2);

enum class Logo { Manter, Trocar, Apagar };

struct GravacaoLoja {
    CamposRegistro loja;  // c000004 columns
    bool nova = false;
    // The store as the screen read it, required for an edit: an edit over a row
    // changed or deleted since raises core::RegistroAlterado and writes nothing.
    CamposRegistro lida;
    Logo logo = Logo::Manter;
    QByteArray imagemLogo;  // with Logo::Trocar
};

struct ResultadoLoja {
    bool lojaCriada = false;  // a database of its own was made and the module now works on it
    bool multiloja = false;   // the main file holds more than one store
};

// Saves a store from the company screen.
// - An empty FILIAL: core::Erro "Favor informar um nome válido para esta empresa!".
// - A new store with a CNPJ gets a database of its own, made from BASEREF.fdb;
//   when it is the second store, the first store's database is made from the
//   main file as it stands. Both copies go through backup and restore,
//   streamed through this process, so no backup file is left on the server.
//   The new database keeps only this store, then the row goes into the
//   current database, and the module moves to the new one. A CNPJ that is
//   not valid, or a copy that fails, raises core::Erro saying why; any
//   failure saves nothing and removes only the databases this call made.
// - Otherwise (an edit, no CNPJ, or a store whose database file is already
//   there, which is kept) the row is saved and the emitting company row
//   takes every column it shares with the store, with NOME = FILIAL; its own
//   columns (HOMEPAGE, CELULAR, ...) keep their values. One commit.
ResultadoLoja gravarLoja(Tfrmmodulo& modulo, const GravacaoLoja& g);

// Deletes the store row and commits; no database file is touched.
void excluirLoja(db::Conexao& conexao, const QString& codigo);

// A field of the company screen as it is left: CEP, phones and the
// accountant's CPF/CNPJ get their masks when typed without "-" or "/",
// NUMERO and CONTADOR_NUMERO are zero-padded to 5. A CONTADOR_CNPJ that
// fails the check sets `invalido`.
struct CampoLoja {
    QString texto;
    bool invalido = false;
};
CampoLoja regraCampoLoja(const QString& coluna, const QString& texto);

// CRT "1" and "2" are the Simples Nacional: OPTANTE_SIMPLES "S"; "3" gives "N".
QString optanteSimplesDoCrt(const QString& crt);

// The branch screen: a row with CODIGO, FILIAL and NOTAFISCAL, committed at once.
// Given the row as read (`lida`), an edit over a row changed or deleted since
// raises core::RegistroAlterado and is rolled back.
void gravarFilial(db::Conexao& conexao, const QString& codigo, const QString& filial, const QString& notafiscal,
                  bool nova, const CamposRegistro* lida);

// "Filial": names starting with the text (upper case), by name; "Código":
// the name equal to the text, by code. Pairs of code and name.
QList<QPair<QString, QString>> localizarFiliais(db::Conexao& conexao, const QString& texto, bool porCodigo);

}  // namespace core
