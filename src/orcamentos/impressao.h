// The printed quote: the stored quote with its client as printed, the
// 96-column continuous form and the 48-column roll for text printers, and the
// A4 page through its template. Nothing of the business is written.
#pragma once

#include "orcamentos/orcamento.h"
#include "platform/relatorio.h"
#include "prevenda/impressao_prevenda.h"

#include <QTime>

namespace orcamentos {

struct DadosImpressao {
    Orcamento orcamento;
    QString vendedor;                     // the salesman's name
    prevenda::ClienteImpressao cliente;   // "S/CLIE" prints "CLIENTE ESPECIAL" and nothing else
};

// The company's cached values and the settings' masks.
struct FormatoImpressao {
    QString fantasia, endereco, cidade, cep, telefone;
    QString mascaraValor = QStringLiteral("###,###,##0.00");
    QString mascaraQtde = QStringLiteral("###,###,##0.00");
    int subirPapel = 0;  // BOBINA_SUBIRPAPEL: the roll's blank lines after "Assinatura"
};

// The stored quote with items and plan, its salesman and client; Recusa
// "Registro não encontrado!" when there is none.
DadosImpressao lerDadosImpressao(db::Conexao& conexao, const QString& codigo);
// The continuous form's printer (ORCAMENTO_PORTA_IMPRESSORA of the settings row).
QString portaImpressoraOrcamento(db::Conexao& conexao);

// "Formulário Contínuo - Carta": 40 items a page, the copies one after the
// other, each ending with a form feed; 0 copies give no bytes.
QByteArray montarFormularioContinuo(const DadosImpressao& d, const FormatoImpressao& f, int copias, const QTime& hora);
// "Bobina - 40 Colunas": one copy.
QByteArray montarBobina(const DadosImpressao& d, const FormatoImpressao& f, const QTime& hora);

// The models of the print screen, in the list's order.
enum class ModeloImpressao { A4 = 0, Continuo = 1, Devolucao = 2, Bobina = 3 };
// ORCAMENTO_TIPONOTA as a model; nothing outside 0 to 3.
std::optional<ModeloImpressao> modeloDaConfiguracao(int tipoNota);

// The A4 page: the work row saved with LINHA8 "1" for up to 28 items and "2"
// for more and LINHA1 to LINHA6 with salesman, client and remarks; the
// datasets of rel/f000069 (fsorcamento, fsorcamento_cliente,
// fsorcamento_produto, fsorcamento_receber, fxemitente, and fxrelatorio from
// the row just saved, so another desk's print cannot change it). With
// `gravarLinha` false (the e-mail) the row is filled in memory only.
platform::Dados dadosOrcamentoA4(db::Conexao& conexao, db::Conexao& ConexaoLocal, const DadosImpressao& d,
                                 const FormatoImpressao& f, bool gravarLinha = true);
// A missing template gives an empty page, as the quote print has always done.
platform::Documento montarOrcamentoA4(db::Conexao& conexao, db::Conexao& ConexaoLocal, const DadosImpressao& d,
                                      const FormatoImpressao& f);

}  // namespace orcamentos
