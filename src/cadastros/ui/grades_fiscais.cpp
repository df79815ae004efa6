/*
 * Builds three editable grids on cadastros::GradeApoio: tax situation codes, fiscal document
 * models and rates. Each constructor gives the base its options and the callbacks that load, save
 * and delete. Those callbacks turn records into rows of text and back by cell position, so
 * headers, row builder and parser must keep one order. Refusals from the save and delete functions
 * reach the grid as ErroCadastro. The rate grid also works out, at each show, which column belongs
 * to the company's state.
 */
#include "cadastros/ui/grades_fiscais.h"

#include "cadastros/erro.h"
#include "cadastros/tabelas_fiscais.h"
#include "core/acesso.h"
#include "core/cadastro.h"
#include "core/modulo.h"
#include "core/relatorios.h"

#include <QColor>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace fiscal {

namespace {

// Gathered anew at each call, so the user id is that of the session current at that moment; it is
// 0 without a session or a user.
ConexoesFiscais conexoes() {
    core::Tfrmmodulo& m = core::frmmodulo();
    const core::SessaoAcesso* s = core::sessaoAtual();
    return {m.Conexao, m.conn, s && s->usuario() ? s->usuario()->id : 0};
}

// The grid shows a refusal as its own kind of error.
template <typename F>
void comoCadastro(F&& f) {
    // Only RecusaFiscal is translated, keeping its text, title and field; other exceptions pass
    // through unchanged.
    try {
        f();
    } catch (const RecusaFiscal& r) {
        throw cadastros::ErroCadastro(r.texto(), r.titulo(), r.campo());
    }
}

cadastros::GradeApoio::Opcoes opcoes(const QString& titulo, const QStringList& cabecalhos, const QString& grupo) {
    return {cadastros::TabelaApoio::Regiao, titulo, cabecalhos, false, true, {}, grupo};
}

cadastros::LinhaApoio linhaCst(const Cst& c) { return {c.codigo, c.situacao}; }
// A cell missing from the row reads as an empty string, and blanks around the typed text are
// dropped before saving.
Cst cst(const cadastros::LinhaApoio& l) { return {l.value(0).trimmed(), l.value(1).trimmed()}; }

cadastros::LinhaApoio linhaModelo(const ModeloFiscal& m) {
    // This order is also that of the headers in Tfrmmodelo_fiscal and of the positions modelo()
    // reads; change all three together.
    return {m.codigo, m.modelo, m.sigla, m.sintegra, m.tipoRegistro, m.sequenciaNf};
}
ModeloFiscal modelo(const cadastros::LinhaApoio& l) {
    return {l.value(0).trimmed(), l.value(1).trimmed(), l.value(2).trimmed(),
            l.value(3).trimmed(), l.value(4).trimmed(), l.value(5).trimmed()};
}

// The rates begin at cell 2, after the code and TRIBUTADO. aliquota() cuts with mid(2) and
// showEvent() adds 2 for that reason.
cadastros::LinhaApoio linhaAliquota(const Aliquota& a) { return QStringList{a.codigo, a.tributado} + a.taxas; }
// The rates are passed on as they stand; only the first two cells are trimmed.
Aliquota aliquota(const cadastros::LinhaApoio& l) { return {l.value(0).trimmed(), l.value(1).trimmed(), l.mid(2)}; }

template <typename T, typename F>
QList<cadastros::LinhaApoio> linhas(const std::vector<T>& registros, F linha) {
    QList<cadastros::LinhaApoio> r;
    for (const T& t : registros)
        r << linha(t);
    return r;
}

const QString kSair = QStringLiteral("ESC | Sair");

// The colour value 8512766 (blue, green, red from the high byte down): a light yellow.
const QColor kAmareloClaro(0xFE, 0xE4, 0x81);

// Paints every cell of its column, whatever rows the grid reloads.
class ColunaPintada : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        // Set after the base call, which fills the option from the model and would otherwise
        // replace this brush.
        opcao->backgroundBrush = kAmareloClaro;
    }
};

}  // namespace

Tfrmcst::Tfrmcst(QWidget* pai)
    : GradeApoio(opcoes(QStringLiteral("CST | Código de Situação Tributária dos Produtos"),
                        {QStringLiteral("CODIGO"), QStringLiteral("SITUACAO")}, QStringLiteral("Form.CST")),
                 {[] { return linhas(lerCsts(core::frmmodulo().Conexao), linhaCst); },
                  [](const cadastros::LinhaApoio& l, const cadastros::LinhaApoio* lida) {
                      // lida is the row as it was read; when it is null, gravarCst() gets
                      // core::linhaNova instead. The local optional keeps the parsed record alive
                      // while its address is in use.
                      const std::optional<Cst> antes = lida ? std::optional(cst(*lida)) : std::nullopt;
                      comoCadastro([&] { gravarCst(core::frmmodulo().Conexao, cst(l), antes ? &*antes : core::linhaNova); });
                  },
                  [](const cadastros::LinhaApoio& l) {
                      // The code in cell 0 alone names the record to delete; conexoes() adds the
                      // user id.
                      comoCadastro([&] { excluirCst(conexoes(), l.value(0), core::autenticaInstalada()); });
                  },
                  kSair},
                 pai) {
    setObjectName(QStringLiteral("frmcst"));
}

Tfrmmodelo_fiscal::Tfrmmodelo_fiscal(QWidget* pai)
    : GradeApoio(opcoes(QStringLiteral("MODELO DE DOCUMENTO FISCAL"),
                        {QStringLiteral("CODIGO"), QStringLiteral("MODELO"), QStringLiteral("SIGLA"),
                         QStringLiteral("SINTEGRA"), QStringLiteral("TIPO_REGISTRO"), QStringLiteral("SEQUENCIANF")},
                        QStringLiteral("Form.Modelo de Documento Fiscal")),
                 {[] { return linhas(lerModelosFiscais(core::frmmodulo().Conexao), linhaModelo); },
                  [](const cadastros::LinhaApoio& l, const cadastros::LinhaApoio* lida) {
                      const std::optional<ModeloFiscal> antes = lida ? std::optional(modelo(*lida)) : std::nullopt;
                      comoCadastro(
                          [&] { gravarModeloFiscal(core::frmmodulo().Conexao, modelo(l), antes ? &*antes : core::linhaNova); });
                  },
                  [](const cadastros::LinhaApoio& l) {
                      comoCadastro([&] { excluirModeloFiscal(conexoes(), l.value(0), core::autenticaInstalada()); });
                  },
                  kSair},
                 pai) {
    setObjectName(QStringLiteral("frmmodelo_fiscal"));
    resize(900, 440);
}

TfrmAliquota::TfrmAliquota(QWidget* pai)
    : GradeApoio(opcoes(QStringLiteral("Alíquotas"),
                        QStringList{QStringLiteral("CODIGO"), QStringLiteral("TRIBUTADO")} + kColunasAliquota, {}),
                 {[] { return linhas(lerAliquotas(core::frmmodulo().Conexao), linhaAliquota); },
                  [](const cadastros::LinhaApoio& l, const cadastros::LinhaApoio* lida) {
                      const std::optional<Aliquota> antes = lida ? std::optional(aliquota(*lida)) : std::nullopt;
                      comoCadastro(
                          [&] { gravarAliquota(core::frmmodulo().Conexao, aliquota(l), antes ? &*antes : core::linhaNova); });
                  },
                  [](const cadastros::LinhaApoio& l) {
                      // Unlike the other two deletions, this one gets the connection alone,
                      // without the user id.
                      comoCadastro(
                          [&] { excluirAliquota(core::frmmodulo().Conexao, l.value(0), core::autenticaInstalada()); });
                  },
                  QStringLiteral("Fechar")},
                 pai) {
    setObjectName(QStringLiteral("frmAliquota"));
    bexcluir->setText(QStringLiteral("Excluir"));
    resize(1300, 480);
    // every state's column in sight at 1366 wide
    grade->setColumnWidth(0, 60);
    grade->setColumnWidth(1, 80);
    for (int c = 2; c < grade->columnCount(); ++c)
        grade->setColumnWidth(c, 38);
}

void TfrmAliquota::showEvent(QShowEvent* e) {
    GradeApoio::showEvent(e);
    // The state is read again at each show, so a grid that stays alive follows a change in the
    // company's record.
    const QString coluna = colunaAliquota(ufEmitente(core::frmmodulo().Conexao));
    // Turns a position in kColunasAliquota into a grid column: position 3 becomes column 5, past
    // the code and TRIBUTADO.
    colunaEmpresa_ = coluna.isEmpty() ? -1 : static_cast<int>(kColunasAliquota.indexOf(coluna)) + 2;
    if (colunaEmpresa_ >= 0) {
        // A repeated show finds the delegate in place and adds no other. The view does not take
        // ownership of it, so grade is made its parent.
        if (!grade->itemDelegateForColumn(colunaEmpresa_))
            grade->setItemDelegateForColumn(colunaEmpresa_, new ColunaPintada(grade));
        // currentRow() is -1 when no cell is current, which max() turns into row 0; otherwise the
        // row is kept and only the column moves.
        if (grade->rowCount() > 0)
            grade->setCurrentCell(std::max(0, grade->currentRow()), colunaEmpresa_);
    }
    grade->setFocus();
}

}  // namespace fiscal
