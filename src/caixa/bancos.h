// Banks, card administrators and finance companies (c000013) and the bank list report.
#pragma once

#include "core/localizar.h"
#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace caixa {

struct Banco {
    QString numero;  // NUMERO: three digits, the key bank accounts and cheques keep
    QString banco;
    QByteArray logo;
    int financeira = 0;
    int cartao_credito = 0;
    int ressarcimento = 0;  // 1 on day PRAZO of the month, 2 PRAZO days after the sale
    int prazo = 0;
    double comissao_debito = 0;  // percent
    int rec_debito = 0;
    double comissao_credito = 0;
    int rec_credito = 0;
};

QList<Banco> listarBancos(db::Conexao& conexao, const QString& ordem = QStringLiteral("NUMERO"));
std::optional<Banco> lerBanco(db::Conexao& conexao, const QString& numero);

// The number as the registry keeps it: trimmed and left-padded with "0" to 3.
QString numeroBanco(const QString& digitado);

// Saves a new institution or alters the one that was `numeroOriginal`, and
// commits. The number is required, at most 3 characters, zero-padded, and no
// other row may hold it (also written unpadded by an earlier version), so that
// a lookup by number finds exactly one institution. Returns the number saved.
// Given the row as the screen read it (`lido`), an update over a row changed
// or deleted since raises core::RegistroAlterado.
QString gravarBanco(db::Conexao& conexao, const Banco& b, bool inserindo, const QString& numeroOriginal,
                    const Banco* lido);
void excluirBanco(db::Conexao& conexao, const QString& numero);

// The searching lookups' definition: every institution, or (cartao) only the card
// administrators; slots 1 and 2 = NUMERO, BANCO, and for cards 3 to 6 = REC_DEBITO,
// REC_CREDITO, COMISSAO_DEBITO, COMISSAO_CREDITO.
core::DefinicaoBusca definicaoBuscaBancos(bool cartao);

// The orders the report offers: "BANCO" (default) or "NUMERO".
QString ordemRelatorioBancos(const QString& ordem);

// "RELAÇÃO DE BANCOS": the work row and rel\f000015 over "fsbanco" (columns
// "NÚMERO" and "NOME DO BANCO"), "fxemitente" and "fxrelatorio".
platform::Documento gerarRelatorioBancos(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const QString& ordem);

}  // namespace caixa
