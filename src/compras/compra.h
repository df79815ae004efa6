// The purchase note being entered or altered: its header, items, totals and
// conference values, the posting with its stock movements, the cancel, the
// rebuild of lost items and the note's payables. The list and entry screens
// hold one of these; tests drive it with no window.
#pragma once

#include "caixa/contas_pagar.h"
#include "compras/item_compra.h"
#include "compras/nota_entrada.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace core {
class Dialogos;
}

namespace compras {

// The entry screen's read-only totals: the conference values at opening, the
// items' sums after every item operation; the posting stores them.
struct Painel {
    Moeda total_nota, base_icms, valor_icms, ipi, base_sub, valor_sub, frete, especiais, seguro, outras, produtos,
        desconto;
};

struct Fornecedor {
    QString codigo, nome, cnpj, uf, ie;
    // the entry screen needs the document, state and state registration
    bool completo() const { return !cnpj.trimmed().isEmpty() && !uf.trimmed().isEmpty() && !ie.trimmed().isEmpty(); }
};
std::optional<Fornecedor> lerFornecedor(db::Conexao& conexao, const QString& codigo);

struct Empresa {
    QString codigo, nome, uf;
};
std::optional<Empresa> lerEmpresa(db::Conexao& conexao, const QString& codigo);
std::optional<Empresa> primeiraEmpresa(db::Conexao& conexao);

struct Modelo {
    QString codigo, modelo, sigla, sintegra;
};
// By its Sintegra code ("55").
std::optional<Modelo> lerModelo(db::Conexao& conexao, const QString& sintegra);
// "07" to "11" are transport documents.
bool modeloDeTransporte(const QString& sintegra);

// An entry CFOP (TIPO 1) of c000030.
bool cfopDeEntrada(db::Conexao& conexao, const QString& cfop);
// The first digit against the states of the store and the supplier.
void conferirCfopEstados(const QString& cfop, const QString& ufEmpresa, const QString& ufFornecedor);
// "0", "00" and "000" are no series; anything else, empty included, is.
bool serieValida(const QString& serie);

struct Transportador {
    QString nome, placa, ufplaca, cpf, rg, endereco, cidade, uf;
};
// By name, regardless of case.
std::optional<Transportador> lerTransportador(db::Conexao& conexao, const QString& nome);
// Copies the carrier into the note's carrier columns (cut to their widths).
void copiarTransportador(const Transportador& t, NotaEntrada& n);

// Another note with the same number, supplier and model.
bool notaDuplicada(db::Conexao& conexao, const NotaEntrada& n);

// The transport document's carried invoice: the supplier and products value of
// the one other note with that number; none when no note or several have it.
struct NotaTransportada {
    QString codfornecedor;
    Moeda total_produtos;
};
std::optional<NotaTransportada> notaTransportada(db::Conexao& conexao, const QString& numero,
                                                 const QString& codigoProprio);

// A date of another year than today's asks first; false when the answer was No.
bool dataNoAno(core::Dialogos& d, const QDate& data, const QDate& hoje, bool emissao);

// The release a supervisor gives ("Exluir NF", level 4).
using Autenticar = std::function<bool(const QString& operacao, int nivel)>;
// The list's delete: the question, the release, then excluirNota. False when
// either was refused (nothing deleted).
bool excluirNotaConfirmada(db::Conexao& conexao, const QString& codigo, core::Dialogos& d, const Autenticar& a);

class Compra {
public:
    Compra(db::Conexao& conexao, db::Conexao& econexao2) : conexao_(conexao), econexao2_(econexao2) {}

    NotaEntrada nota;
    QList<ItemEntrada> itens;
    Painel painel;
    Moeda totalLiquido;  // "Total dos Produtos Líquido"
    int vopcao_nfe = 1;   // 1 a new note, 2 an altered one
    int vopcao_item = 0;  // 1 an item included, 2 altered
    int vnumero_item = 1;
    QString vcodigo_item;
    Moeda vespecial;

    // A new note: its code drawn and its header written in state 1 and committed
    // at once (the first store, today's entry date), so that nothing the entry
    // records can outlive it unseen.
    void incluir(const QDate& hoje);
    // A recorded note; one still in state 1 is finished as a new one.
    void abrir(const QString& codigo);

    // The entry screen's opening: the items, the next item number and the panel
    // from the conference values.
    void prepararTela();
    void recarregarItens();

    // The conference total as the screen recomputes it on leaving a value;
    // `saindoDosProdutos` takes the special items' ICMS instead of the kept one.
    void totalConferencia(bool saindoDosProdutos = false);
    // Leaving "ICMS Retido".
    void percentualRetido();
    // Leaving any of the special lines' fields.
    void calcularEspeciais();
    // The items' sums into the header and the panel.
    void totalizar();

    // An item row ready for the item screen: checks the note's value and
    // number, draws its code (spent even if the item is abandoned).
    ItemEntrada novoItem();
    // The item screen's save of the row (committed).
    void gravarItem(const ItemEntrada& item);
    // The item screen's save with everything its screens held (one posting);
    // the rates and substitution values it carries to the next item are kept.
    void gravarItem(GravacaoItem& g);
    // The next new item of the include loop, with the carried values.
    ItemEntrada proximoItem();
    // Closing the item screen: the header's sums (totalizar), then the panel
    // and the note's total and discount as the item screen computes them.
    void totalizarItens();
    void excluirItem(const QString& codigoItem);

    enum class Postagem { Parar, Normal, Zerada };
    // "Gravar": the questions and checks, before anything is written; a refused
    // check throws Recusa naming the field.
    Postagem conferir(core::Dialogos& d, const QDate& hoje);
    // The posting: movements, header and numbering in one transaction.
    void postar(Postagem p);
    // "Cancelar" on a new note: the note and all it recorded removed.
    void cancelar();
    // A note without items gets them back from its movements; true when any was made.
    bool reconstruir();

    // "Gerar...": `quantidade` instalments of the total (the panel's, else the
    // conference one), replacing the open ones of a new note.
    void gerarDuplicatas(int quantidade);
    QList<caixa::ContaPagar> duplicatas();
    // "Excluir Documento"; false when the question was answered No.
    bool excluirDuplicata(const QString& codigo, core::Dialogos& d);
    void alterarDuplicata(const caixa::ContaPagar& c);
    // The billing band: a new note, or one without payables.
    bool faturamentoLiberado();

private:
    struct Herdados {
        double icms_aliquota = 0, icms_reducao = 0, ipi_aliquota = 0, sub_margem = 0;
        Moeda sub_base, sub_produtos;
    };
    std::optional<Herdados> herdados_;
    db::Conexao& conexao_;
    db::Conexao& econexao2_;
};

}  // namespace compras
