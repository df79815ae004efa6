// The settings row c000001 as the settings screen edits it, the screen's
// print-layout lists, and the emitting company row c999999 of its
// "Emitente" tab.
#pragma once

#include "db/conexao.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace core {

enum class TipoConfig { Inteiro, Real, Texto };

struct CampoConfig {
    const char* coluna;
    TipoConfig tipo;
    int tamanho;  // text width; 0 for numbers
};

// The columns the settings screen edits. A save writes these and nothing
// else, so the columns other screens keep and the stored-only ones stay as
// they are.
const std::vector<CampoConfig>& camposTelaConfig();
const CampoConfig* campoConfig(const QString& coluna);

// Column → value; a null column is an invalid QVariant.
using ValoresConfig = QHash<QString, QVariant>;

// The screen's columns of the one row. Raises core::Erro when the row is missing.
ValoresConfig lerValoresConfig(db::Conexao& conexao);
// Writes the given columns in the connection's open transaction (no commit).
// A column outside the screen's list raises core::Erro.
void gravarValoresConfig(db::Conexao& conexao, const ValoresConfig& valores);

// One column of the row, read by the commands that branch on it.
int configInteiro(db::Conexao& conexao, const QString& coluna);
QString configTexto(db::Conexao& conexao, const QString& coluna);

// The print-layout lists; their settings store the chosen entry's position.
QStringList listaVendaTipoNota(int ramoAtividade);  // 5 entries for business line 4, else 17
const QStringList& listaOsTipoNota();
const QStringList& listaOrcamentoTipoNota();
const QStringList& listaExtratoTipoNota();
const QStringList& listaEntregaImpressao();
const QStringList& listaReciboTipoNota();

// The "Padrão" layout of pre-printed invoices.
void aplicarPadraoNotaFiscal(ValoresConfig& valores);

// The emitting company's fields of the "Emitente" tab.
struct Emitente {
    QString codigo, nome, fantasia, endereco, bairro, cidade, uf, cep, cnpj, ie, email, homepage, responsavel,
        celular, telefone, codMunicipioIbge, ibge, inscMunicipal, emailFinanceiro;
    std::optional<QByteArray> logo;  // none: no picture
};

const QStringList& ufsEmitente();
std::optional<Emitente> lerEmitente(db::Conexao& conexao);
// Updates the row in the connection's open transaction (no commit).
// `lido` is the company as the screen read it: a row changed or deleted
// elsewhere since then is refused (RegistroAlterado) and left as it is.
void gravarEmitente(db::Conexao& conexao, const Emitente& e, const Emitente& lido);

}  // namespace core
