// A service order: its row c000051 and its services c000053, the totals, the save
// (row and services in one posting) and the delete with its reversals (cash book,
// receivables, the products' grid stock and serials). The order screens and the
// manager hold one of these; tests drive it with no window.
#pragma once

#include "core/erro.h"
#include "db/conexao.h"
#include "moeda/moeda.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace os {

using core::Moeda;

// A check that stops an operation: the text and title the user sees; `erro`
// chooses the error icon over the warning one. Nothing was written.
class Recusa : public core::Erro {
public:
    Recusa(const QString& texto, const QString& titulo, bool erro = false)
        : core::Erro(texto), titulo_(titulo), erro_(erro) {}
    QString titulo() const { return titulo_; }
    bool erro() const { return erro_; }

private:
    QString titulo_;
    bool erro_;
};

inline const QString kAguardando = QStringLiteral("ABERTA - Aguardando Confirmação");
inline const QString kExecutando = QStringLiteral("ABERTA - Executando Serviços");
inline const QString kFechada = QStringLiteral("FECHADA");
enum Estado { kStAguardando = 2, kStExecutando = 3, kStFechada = 4 };

struct ServicoOS {
    QString CODSERVICO, SERVICO, COMPLEMENTO;
    Moeda VALOR;
    QString CODTECNICO;
};

struct OrdemServico {
    QString CODIGO;
    QDateTime DATA;
    QString HORA, CODATENDENTE, TIPO, CODCLIENTE, SOLICITANTE, MARCA, MODELO, SERIAL, ATENDIMENTO;
    QString DEFEITO, OBS, DETECTADO;
    QDateTime DETECTADO_DATA;
    QString DETECTADO_HORA, DETECTADO_CODTECNICO, CODSETOR, SITUACAO;
    std::optional<int> ST;  // empty until the first save
    QDateTime CONCLUSAO_DATA, CONCLUSAO_ENTREGUE;
    QString RETIRADO_POR, INTERVENCOES;
    Moeda SERVICO_SUBTOTAL, SERVICO_DESCONTO, SERVICO_TOTAL;
    Moeda PRODUTO_SUBTOTAL, PRODUTO_DESCONTO, PRODUTO_TOTAL;
    QString CODVEICULO;
    std::optional<int> KM_INICIAL, KM_FINAL;
    Moeda DESLOC_COMBUSTIVEL, DESLOC_REFEICAO, DESLOC_HOSPEDAGEM, DESLOC_TOTAL;
    QString CODTERCEIRO, TERCEIRO_CONTATO;
    Moeda TERCEIRO_VALOR, TERCEIRO_COMISSAO, TERCEIRO_TOTAL;
    QString TERCEIRO_OBS;
    Moeda SUBTOTAL, DESCONTO, ACRESCIMO, TOTAL;
    Moeda MEIO_DINHEIRO, MEIO_CHEQUEAV, MEIO_CHEQUEAP, MEIO_CARTAOCRED, MEIO_CARTAODEB, MEIO_CREDIARIO;
    QString CODCAIXA;
    std::optional<int> CUPOMFISCAL, NUMERO_CUPOM_FISCAL;
    QString CHASSI, COR, COMBUSTIVEL;
    std::optional<double> COMBUSTIVEL_NIVEL;
    QString DAV;
    std::optional<int> DAV_IMPRESSO;
    QString DAV_ATUAL, CODFUN;

    bool fechada() const { return ST == kStFechada || SITUACAO == kFechada; }
};

// One kind-9 stock movement of an order (c000032), as the screens list it.
struct ProdutoOS {
    QString CODIGO, CODPRODUTO, CODGRADE, SERIAL, UNIDADE, CST;
    double QTDE = 0, ALIQUOTA = 0;
    Moeda UNITARIO, DESCONTO, ACRESCIMO, TOTAL;
    QString codigoSerial;  // c000022.CODIGO of a serial chosen on "Produtos" (a row not yet saved)
    bool novo() const { return CODIGO.isEmpty(); }
};

// An order being edited: the row as read (`lida`, empty for a new order), the
// row as edited, its services and its products.
class Ordem {
public:
    OrdemServico ordem;
    std::optional<OrdemServico> lida;
    QList<ServicoOS> servicos;
    QList<ProdutoOS> produtos;
    bool veiculo = false;  // the vehicle order's subtotal takes the outsourced total in

    // "Incluir": the code drawn for "000051" on the auto-commit connection (spent
    // even if the order is never saved), the opening date, the first open state,
    // CUPOMFISCAL 0, "INTERNA", "AVULSO".
    static Ordem incluir(db::Conexao& econexao2, const QDateTime& agora, bool veiculo);
    // A stored order with its services and products; nullopt when there is none.
    static std::optional<Ordem> abrir(db::Conexao& conexao, const QString& codigo, bool veiculo);

    // SERVICO_SUBTOTAL from the services, PRODUTO_SUBTOTAL from the products, each
    // total = subtotal − discount, travel and outsourced totals, SUBTOTAL (the
    // outsourced total only on a vehicle order) and TOTAL = SUBTOTAL + ACRESCIMO −
    // DESCONTO.
    void totalizar();

    // A services grid edit or delete; totals follow.
    void adicionarServico(const ServicoOS& s);
    void alterarServico(int indice, const ServicoOS& s);
    void removerServico(int indice);
    // A product found on "Produtos": written at the save as a kind-9 movement,
    // its grid row's stock lowered and its serial sold to the order's client.
    void adicionarProduto(const ProdutoOS& p);
    // A product row deleted on "Produtos": gone from the list now, and at the save
    // its movement is deleted with its grid stock and serial given back, as the
    // order's delete does (a row not yet saved is simply dropped).
    void removerProduto(int indice);

    // The save's checks, in the screen's order; Recusa on the first that fails.
    void conferir() const;
    // conferir, the totals, then the row and its services in one posting (the
    // stored services replaced). `hora` is the opening time written on the first
    // save. An order deleted or closed on another workstation since it was read is
    // refused and nothing is written.
    // Products added draw their movement codes on `econexao2` first; a serial
    // sold elsewhere meanwhile is refused and nothing is written.
    void gravar(db::Conexao& conexao, const QString& hora, db::Conexao* econexao2 = nullptr);

    // The save in three steps, for a posting that writes more than the order (its
    // closing): the checks, totals and code draws before the posting; the writes
    // inside the caller's posting (they may run again under its retry); the
    // written state taken after the commit.
    struct Gravacao {
        OrdemServico o;
        QList<ServicoOS> servicos;
        QList<ProdutoOS> produtos;
        QList<int> novos;  // products not yet saved
        QStringList codigosNovos;
        QString cliente;
    };
    Gravacao prepararGravacao(db::Conexao& conexao, const QString& hora, db::Conexao* econexao2) const;
    void escreverGravacao(db::Conexao& conexao, db::Conexao* econexao2, const Gravacao& g) const;
    void concluirGravacao(const Gravacao& g);

    QList<ProdutoOS> produtosExcluidos;
};

// "F3 | Alterar" on a closed order: Recusa with the closed-order message.
void conferirAlteracao(const OrdemServico& o);

// The client's name (empty when there is none).
QString nomeCliente(db::Conexao& conexao, const QString& codcliente);

// What the delete needs from the program around it.
struct ContextoExclusao {
    db::Conexao& conexao;   // the main connection: the whole delete is one posting on it
    db::Conexao& econexao2; // code draws
    db::Conexao& conn;      // the user-control log
    int idUC = 0;
    QString caixaAtual;     // the user's desk, used when the order has none
    // The supervisor's release for an operation at a level.
    std::function<bool(const QString& operacao, int nivel)> autenticar;
};

// "F4 | Excluir": the "Excluir O.S." release at level 4, the desk and date
// checks (a question through core::dialogos()), then in one posting the cash
// reversals, the receivables, the product movements with grid stock and serials
// given back, the services and the row; the user log after the commit. The order's
// own desk is used for its rows; the user's desk is never changed. Returns false
// when the user stopped at the question. Refusals are Recusa; a database failure
// reaches the caller as it is (nothing written).
bool excluir(const ContextoExclusao& c, const QString& codigo);

}  // namespace os

namespace os {

// The manager's filter: the client field ("code name"; its first six
// characters are the code), the situation ("ABERTA", one of the three state
// texts, or "TODAS") and the period, both days included.
struct FiltroLista {
    QString cliente;
    QString situacao = QStringLiteral("ABERTA");
    QDate de{1, 1, 1};
    QDate ate{9999, 1, 1};
};

// The columns a title click may sort by (the state column sorts nothing).
enum class OrdemLista { Codigo, CupomFiscal, Abertura, Conclusao, Cliente, Total, Serial };

// The manager's list: ST, CODIGO, NUMERO_CUPOM_FISCAL, DATA, CONCLUSAO_DATA,
// NOME (the client's), TOTAL, SERIAL, SITUACAO, CODCLIENTE. Typed values reach
// the query only as parameters; the caller reads it in blocks.
std::unique_ptr<db::Consulta> consultaLista(db::Conexao& conexao, const FiltroLista& filtro,
                                            OrdemLista ordem = OrdemLista::Codigo);

// Enter in the client field: the first six characters padded with "0" as a
// client code; the field's new text (code, a blank, the name), or nullopt when
// there is no such client ("Cliente não encontrado!").
std::optional<QString> textoCliente(db::Conexao& conexao, const QString& digitado);

// "Incluir" and the openings serve business lines 1 (general order) and 3
// (vehicle order); any other is refused before a code is drawn.
bool ramoDeVeiculo(int ramo);

}  // namespace os
