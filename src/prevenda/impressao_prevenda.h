// The printed pre-sale, an order document for the client before the sale is
// closed: the client's data as the desk completed them, the A4 page through
// its template, and the 96-column "Razão" and "Carta" forms for dot-matrix
// printers on continuous paper. Nothing of the business is written.
#pragma once

#include "core/relatorios.h"
#include "prevenda/prevenda.h"

#include <QTime>

namespace prevenda {

// The list's client record, filled from the registration and corrected by the
// desk in Tfrmdados_cliente; it prints instead of the registration.
struct ClienteOrcamento {
    QString NOME, CODIGO, CPF, ENDERECO, APELIDO, BAIRRO, CIDADE, UF, CEP, COMPLEMENTO, TELEFONE1, CELULAR, RG;
};

// The record of a pre-sale's client from c000007; a pre-sale without a
// registered client ("S/CLIE") gets one holding only its code; nothing for a
// code that is not registered.
std::optional<ClienteOrcamento> lerClienteOrcamento(db::Conexao& conexao, const QString& codcliente);

// The client as printed: "S/CLIE" prints "CLIENTE ESPECIAL" and nothing else;
// otherwise the desk's record when there is one (its phone, then the
// registration's mobile and second phone), else the registration.
struct ClienteImpressao {
    QString codigo, nome, endereco, bairro, cidade, uf, cep, telefones, cpf, rg;
};
ClienteImpressao clienteDaImpressao(db::Conexao& conexao, const QString& codcliente,
                                    const std::optional<ClienteOrcamento>& registro);

struct FormatoPrevenda {
    QString fantasia, telefone;  // the emitter's
    QString mascaraQtde, mascaraValor;
};

enum class FormularioPrevenda {
    Razao,  // 16 items a page, 3 empty lines after each copy
    Carta,  // 40 items a page, a form feed after each copy
};

// The copies one after the other; 0 copies give no bytes.
QByteArray montarFormularioPrevenda(FormularioPrevenda modelo, const Prevenda& p,
                                    const std::vector<ItemPrevenda>& itens, const ClienteImpressao& cliente,
                                    const FormatoPrevenda& formato, int copias, const QTime& hora);
// Written to the sale printer target, which is replaced even with 0 copies; a
// target that cannot be opened raises platform::ErroImpressora.
void imprimirFormularioPrevenda(const QString& porta, FormularioPrevenda modelo, const Prevenda& p,
                                const std::vector<ItemPrevenda>& itens, const ClienteImpressao& cliente,
                                const FormatoPrevenda& formato, int copias, const QTime& hora);

// The A4 page: the work row saved with LINHA8 "1" for up to 28 items and "2"
// for more, and the datasets of the template rel/f000131 (fsprevenda,
// fsitemprevenda, fsorcamento_cliente, fxemitente, and fxrelatorio from the
// row just saved, so another desk's print cannot change it).
platform::Dados dadosPrevendaA4(db::Conexao& conexao, db::Conexao& ConexaoLocal, const Prevenda& p,
                                const ClienteOrcamento& registro, const FormatoPrevenda& formato);
platform::Documento montarPrevendaA4(db::Conexao& conexao, db::Conexao& ConexaoLocal, const Prevenda& p,
                                     const ClienteOrcamento& registro, const FormatoPrevenda& formato);

}  // namespace prevenda
