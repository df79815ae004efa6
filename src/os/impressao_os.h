// The continuous-form prints of a service order on dot-matrix printers: the
// general forms 01, 07 and 10 and the auto-parts forms 02, 03, 08 and 09,
// built from one plain record of the order, and the record's reading from the
// database after the order was saved.
#pragma once

#include "financeiro/plano.h"
#include "os/ordem_servico.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace os {

struct ClienteImpressaoOS {
    QString CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, TELEFONE1, TELEFONE2, CELULAR, CPF, RG;
};

struct ServicoImpressaoOS {
    QString CODSERVICO, SERVICO, COMPLEMENTO;
    Moeda VALOR;
    QString CODTECNICO, TECNICO;
};

struct ProdutoImpressaoOS {
    double QTDE = 0;
    QString PRODUTO;
    Moeda TOTAL;
};

// A row of the instalment block: the screen's plan row or a stored receivable.
struct ParcelaImpressaoOS {
    int numero = 0;
    QDate vencimento;
    QString documento, tipo;
    Moeda valor;
};

// A receivable as the boxed form lists it.
struct ReceberImpressaoOS {
    QDate vencimento;
    Moeda atual;
};

struct EmpresaImpressaoOS {
    QString fantasia, endereco, cidade, cep, telefone;  // endereco and cidade already joined
};

struct DadosImpressaoOS {
    OrdemServico ordem;
    // lookup names of the row
    QString cliente, atendente, detectado_tecnico, setor, veiculo;
    ClienteImpressaoOS cli;  // empty when the order has no client row
    QList<ServicoImpressaoOS> servicos;
    QList<ProdutoImpressaoOS> produtos;
    QList<ParcelaImpressaoOS> parcelas;  // the instalment block's rows
    QList<ReceberImpressaoOS> receber;   // the order's receivables by due date (form 01)
    EmpresaImpressaoOS empresa;
    QString mascaraValor = QStringLiteral("###,###,##0.00");
    QTime hora;  // the time printed as the current time
};

// The ten models of the print screen, by list position.
enum class ModeloOS {
    Razao01 = 0,
    Fechada02 = 1,
    Aberta03 = 2,
    PreImpresso04 = 3,
    A4_05 = 4,
    Laser06 = 5,
    Carta07 = 6,
    RazaoAberta08 = 7,
    RazaoFechada09 = 8,
    Personalizado10 = 9,
};

// The fuel gauge of a level in percent: "|----|----|----|----|" with an "X"
// at position ceil(level / 5). Levels 96 to 99 take the mark of 100; levels
// outside 0 to 100 are taken as the nearer end, and no level as 0.
QString marcadorCombustivel(std::optional<double> nivel);

// The whole stream of a text model for `copias` copies, with the endings of
// each copy and of the last; 02 and 03 always print one copy. A model with no
// text layout gives nullopt: nothing is opened.
std::optional<QByteArray> montarImpressaoOS(ModeloOS modelo, const DadosImpressaoOS& dados, int copias);

// The text models that print in the business line: the general ones in any,
// the auto-parts ones only in line 3.
bool modeloTextoImprime(ModeloOS modelo, int ramo);
// The page models run in lines 1 and 3 only.
bool modeloPaginaImprime(ModeloOS modelo, int ramo);

// The list position preselected from OS_TIPONOTA: the stored position, none
// outside 0 to 9. In the auto-parts line the stored 3 stands for the
// continuous kind (02 for a closed order, 03 for an open one) and 10 for the
// razão kind (09 closed, 08 open).
int modeloPreselecionado(int tiponota, int ramo, bool fechada);

// Sends a text model to the printer target (created or emptied). Nothing is
// opened when the model has no layout or does not print in the line. A target
// that cannot be written raises platform::ErroImpressora.
void imprimirOS(const QString& porta, ModeloOS modelo, int ramo, const DadosImpressaoOS& dados, int copias);

// The record of a saved order: its client row, names, services with their
// technicians, products, and the instalment block's rows: the order's
// receivables by CODIGO (amount VALOR_ORIGINAL) when `doBanco` (the screen's
// exit reads "Fechar"), else `plano`.
DadosImpressaoOS lerDadosImpressao(db::Conexao& conexao, const Ordem& ordem, bool doBanco,
                                   const std::vector<financeiro::LinhaPlano>& plano);

}  // namespace os
