// Duplicates (trade bills) of receivable instalments: the sheet records the
// template rel\f000150.fr3 reads as "fsduplicata", the per-terminal work rows
// behind a renegotiation's invoice reference (CL00001 of the report
// database), the renegotiation into duplicates and the roll debt statement.
#pragma once

#include "core/configuracoes.h"
#include "moeda/moeda.h"
#include "financeiro/contas_receber.h"
#include "financeiro/recibo.h"
#include "financeiro/renegociacao.h"
#include "platform/relatorio.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

namespace financeiro {

// One sheet; every field is text, cut to the width the template's record gives it.
struct FolhaDuplicata {
    QString emitente_fantasia, emitente_razao, emitente_slogan, emitente_telefone, emitente_endereco, emitente_cnpj,
        emitente_ie, data_emissao, fatura_numero, fatura_valor, duplicata_numero, duplicata_valor, data_vencimento,
        desconto, desconto_ate, condicoes_especiais, sacado_nome, sacado_endereco, sacado_municipio, sacado_uf,
        sacado_cep, sacado_praca, sacado_cnpj, sacado_ie, notas_ficais, extenso;
};

// The payer of the sheets: the manager's client.
struct SacadoDuplicata {
    QString CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, CPF, RG;
};
std::optional<SacadoDuplicata> lerSacadoDuplicata(db::Conexao& conexao, const QString& codigo);

// The invoice the sheets refer to, and the notes text of a run over several sales.
struct ReferenciaFatura {
    QString numero, valor, notas;
};

// The instalment a sheet stands for: its code, its balance, its dates.
struct ParcelaDuplicata {
    QString codigo;
    core::Moeda valor;
    QDateTime emissao, vencimento;
};

FolhaDuplicata folhaDuplicata(const core::Emitente& emitente, const SacadoDuplicata& sacado,
                              const ParcelaDuplicata& parcela, const ReferenciaFatura& fatura);

// The invoice reference of one instalment's own sale: its fiscal coupon
// number and total, or, when the sale is gone, the instalment's sale code and
// balance.
ReferenciaFatura faturaDaParcela(db::Conexao& conexao, const ParcelaDaLista& parcela);

// "Duplicatas - Individual": one sheet per ticked instalment, in list order,
// each referring to its own sale.
std::vector<FolhaDuplicata> duplicatasIndividuais(db::Conexao& conexao, const std::vector<ParcelaDaLista>& marcadas,
                                                  const SacadoDuplicata& sacado);

// Refills this terminal's work rows (one per ticked instalment: the sale's
// coupon number or the sale code, the sale's total or the balance; the report
// connection commits each at once) and works out the run's invoice reference:
// one ticked row refers to its own sale; several give "VARIAS", the notes
// text of the rows grouped by sale and total, and the sum of the groups.
ReferenciaFatura referenciaRenegociacao(db::Conexao& conexao, db::Conexao& ConexaoLocal, const QString& terminal,
                                        const std::vector<ParcelaDaLista>& marcadas);

// The renegotiation into duplicates: the renegotiation posting (each new
// instalment of the plan's own payment form, no issuer), then one sheet per
// new instalment, sorted by number. Refusals come before anything is written.
struct DuplicatasRenegociadas {
    QString codigo;
    std::vector<FolhaDuplicata> folhas;
};
DuplicatasRenegociadas renegociarEmDuplicatas(Conexoes c, db::Conexao& ConexaoLocal, const Renegociacao& r);

// The sheets laid out by rel\f000150.fr3 (a missing template raises).
platform::Dataset datasetDuplicatas(const std::vector<FolhaDuplicata>& folhas);
platform::Documento documentoDuplicatas(db::Conexao& conexao, const std::vector<FolhaDuplicata>& folhas);

// The roll debt statement ("01 - Bobina").
struct LinhaExtrato {
    QDateTime emissao, vencimento;
    std::optional<int> dias;
    core::Moeda restante;
};
struct ExtratoBobina {
    EmpresaRecibo empresa;
    QString codigo, nome, cpf, rg;
    QDate hoje;
    std::vector<LinhaExtrato> linhas;
    int subirPapel = 0;  // BOBINA_SUBIRPAPEL
};
QByteArray montarExtratoBobina(const ExtratoBobina& e);

}  // namespace financeiro
