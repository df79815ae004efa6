// The carrier table c000010.
#pragma once

#include "cadastros/fornecedor.h"
#include "db/conexao.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace cadastros {

struct Transportador {
    QString CODIGO;
    int TIPO = 0;  // 1 driver, 2 carrier firm
    QString NOME, CPF, RG, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, COD_MUNICIPIO_IBGE, IBGE, TELEFONE, CELULAR,
        PLACA, UFPLACA, ANTT, OBS1, OBS2, OBS3;
    QDateTime DATA;
};

// The plate-state list in the screen's order.
const QStringList& listaUFPlaca();

// The captions of the identity and document labels.
struct RotulosTransportador {
    QString rg, documento;
};
// While editing, for the kind typed: "1" or "2", anything else raises
// "Favor digitar 1 ou 2!".
RotulosTransportador rotulosTipoTransportador(const QString& tipo);
// While browsing, for the stored kind.
RotulosTransportador rotulosTransportadorGravado(int TIPO);

std::optional<Transportador> lerTransportador(db::Conexao& conexao, const QString& CODIGO);
QStringList codigosTransportadores(db::Conexao& conexao);  // ordered by code

// "Incluir": the code drawn from "000010"; a cancelled one goes back
// (core::devolverCodigoCancelado).
Transportador novoTransportador(db::Conexao& econexao2);

// "Gravar": an empty name is refused ("Favor informar um nome válido para
// este transportador!", "Atenção"); the row is written and committed alone,
// then "Incluiu Transportadoras - " (level 1) or "Alterou Transportadoras - " (level 2).
void gravarTransportador(const ConexoesCadastro& conexoes, Transportador& transportador, bool novo,
                         const Operador& operador, const Transportador* lido);

// "Excluir": the release "Excluir transportador" at level 4, the delete and
// its commit, then "Excluiu Transportador - " at level 3.
void excluirTransportador(const ConexoesCadastro& conexoes, const QString& CODIGO, const Operador& operador,
                          const Autentica& autentica);

// The document as stored: kind 1 a CPF ("CPF Inválido!") laid into
// "999.999.999-99" unless typed with "-"; any other kind a CNPJ ("CNPJ
// Inválido!") laid into "99.999.999/9999-99" unless typed with "/".
QString documentoTransportador(int TIPO, const QString& documento);
std::optional<Transportador> transportadorPorDocumento(db::Conexao& conexao, const QString& CPF);

// The house number: digits left-padded with "0" to five; longer stays.
QString numeroTransportador(const QString& numero);

}  // namespace cadastros
