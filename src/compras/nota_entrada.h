// Purchase notes (c000087) and their items (c000088): the records, their
// reading and writing, the list, and the removal of a note or an item with
// everything it left in stock (movements, grid, serial and batch stock, yield).
#pragma once

#include "core/erro.h"
#include "db/conexao.h"
#include "moeda/moeda.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace compras {

using core::Moeda;

// A refusal with the user's text and the box's title; `campo` names the column
// whose field the screen focuses. An empty text stops without a message (a
// question answered No).
class Recusa : public core::Erro {
public:
    explicit Recusa(const QString& texto, const QString& campo = {}, const QString& titulo = QStringLiteral("Atenção"))
        : core::Erro(texto), campo_(campo), titulo_(titulo) {}
    QString campo() const { return campo_; }
    QString titulo() const { return titulo_; }

private:
    QString campo_, titulo_;
};

// SITUACAO of a note: written at inclusion and committed at once, so a note
// whose entry never finished (a crash, a closed window) is seen and can be
// removed or finished; the posting sets Lancada.
enum SituacaoNota { EmDigitacao = 1, Lancada = 2 };

inline const QString kTransporte = QStringLiteral("CONHEC. TRANSPORTE");
inline const QString kSemMovimento = QStringLiteral("XXXXXX");

// Special lines 991, 992, 993, 997, 998, 999, in this order.
struct ItemEspecial {
    Moeda valor, base;
    double aliquota = 0;
    Moeda icms;
};

struct NotaEntrada {
    QString codigo, numero, codempresa, codfornecedor, modelo, especie, serie, cfop;
    QDate data_emissao, data_lancamento;
    Moeda conf_baseicms, conf_valoricms, conf_basesub, conf_valorsub, conf_frete, conf_seguro, conf_outras, conf_ipi,
        conf_desconto, conf_totalprodutos, conf_totalnota, conf_icmsretido, conf_item_especial;
    double conf_icmsredito_perc = 0;
    Moeda base_icms, valor_icms, base_sub, valor_sub, frete, seguro, outras, ipi, desconto, total_produtos, total_nota,
        icms_isento, icms_outras, credito_icms, pis, cofins, valor_mercadorias;
    QString transp_nome, transp_frete, transp_placa, transp_placauf, transp_ie, transp_cnpj, transp_endereco,
        transp_cidade, transp_uf, transp_especie, transp_marca, transp_numero;
    double transp_qtde = 0, transp_pesobruto = 0, transp_pesoliquido = 0;
    QString obs1, obs2, obs3, obs4, obs5, obs6, obs7, obs8;
    int situacao = EmDigitacao;
    int itens = 0;
    QString tipo, nota_fiscal, codremetente, operacao, aproveita_credito_icms, chave;
    int desconto_incidente = 0, baseicms_produtos = 1, integracao = 0;
    std::array<ItemEspecial, 6> especiais;
    Moeda item_especial_total, item_especial_valor;

    bool transporte() const { return tipo == kTransporte; }
};

struct ItemEntrada {
    QString codigo, item, codnota, codproduto, codlancamento, un_compra, un_fracao, cst, cfop, icms_retido, ipi_tipo,
        notafiscal, classificacao_fiscal, codfornecedor, lote_fabricacao, codbarra;
    double fracao = 0, qtde = 0, desconto_p = 0, icms_aliquota = 0, icms_reducao = 0, sub_margem = 0, ipi_aliquota = 0,
           pmargem = 0;
    Moeda unitario, subtotal, desconto, total, icms_base, icms_valor, icms_valorretido, icms_isento, icms_naotributado,
        icms_outras, sub_base, sub_valor, sub_produtos, ipi_base, ipi_valor, frete, outras, seguro, item_especial_valor,
        credito_icms, pis, cofins, pis_base, cofins_base, precocusto, precovenda;
    QDate data, lote_validade;
    QString produto;  // c000025.PRODUTO, read with the item

    // Items typed by hand carry their own code as entry key; imported ones the
    // supplier's product code, which other notes may carry too.
    bool importado() const { return codlancamento != codigo; }
};

std::optional<NotaEntrada> lerNota(db::Conexao& conexao, const QString& codigo);
// Every column of the row, in the connection's standing transaction.
void inserirNota(db::Conexao& conexao, const NotaEntrada& n);
void atualizarNota(db::Conexao& conexao, const NotaEntrada& n);

// The note's items by item number.
QList<ItemEntrada> lerItens(db::Conexao& conexao, const QString& codnota);
std::optional<ItemEntrada> lerItem(db::Conexao& conexao, const QString& codigo);
void inserirItem(db::Conexao& conexao, const ItemEntrada& i);
void atualizarItem(db::Conexao& conexao, const ItemEntrada& i);

// The list screen's rows.
struct NotaListada {
    QString codigo, obs7, numero, modelo, especie, serie, cfop, codfornecedor, fornecedor, codempresa, empresa;
    QDate data_emissao, data_lancamento;
    Moeda total_nota, base_icms, valor_icms, icms_isento, icms_outras, ipi;
    int situacao = 0;
};

struct FiltroNotas {
    QString codfornecedor;  // empty: every supplier
    QString numero;         // empty or "000000": no number
    QDate de, ate;
};

// Filter (the "Filtrar" button): with a number, every note of that number
// whatever its date and supplier; else the entry-date range and the supplier.
QList<NotaListada> listarNotas(db::Conexao& conexao, const FiltroNotas& f);
// Ordering by a column title: the date range with the supplier and the number
// both as extra conditions. nullopt for a column the list is not ordered by.
std::optional<QList<NotaListada>> ordenarNotas(db::Conexao& conexao, const FiltroNotas& f, const QString& coluna);

struct RodapeNotas {
    int quantidade = 0;
    Moeda total;
};
RodapeNotas totalizarLista(const QList<NotaListada>& notas);

// Removes the note with everything it recorded, in one posting: its items'
// movements (CODNOTA code + "NE"; an imported item's by SERIAL), the grid
// quantities taken back from the grid stock, the serials it brought in (a
// serial already sold refuses the whole removal), the batch quantities, the
// yield batches with their movements, the open payables (paid ones stay) and
// the header. Touches no row of another note.
void excluirNota(db::Conexao& conexao, const QString& codigo);

// The same for one item of a note, then the remaining items numbered from "001".
void excluirItem(db::Conexao& conexao, const QString& codnota, const QString& codigoItem);

// The text shown for a serial already sold.
QString textoSerialVendido(const QString& serial);

}  // namespace compras
