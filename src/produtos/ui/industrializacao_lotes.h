// Page "Produção" of the production screen: the batches with their filter,
// the batch panel, the run ("F4 | Processa") with the grid split, its
// cancellation ("F5 | Cancela") and the split of a processed batch.
#pragma once

#include "db/conexao.h"
#include "produtos/lote_producao.h"

#include <QWidget>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace produtos {

class PaginaProducao : public QWidget {
    Q_OBJECT
public:
    PaginaProducao(db::Conexao& conexao, db::Conexao& econexao2, QWidget* pai = nullptr);

    // filter bar
    QLineEdit *eproduto_filtro, *elote_filtro, *edata1, *edata2;
    QLabel* lproduto_filtro;
    QPushButton* bfiltrar;
    // "Informações do Lote"
    QLabel *icodigo, *ifabricacao, *ivalidade, *itecnico, *iregistro_ma, *icusto, *incm, *ipeso_bruto,
        *ipeso_liquido;
    // "Lote de Produção"
    QTableWidget* glotes;
    QProgressBar* progresso;
    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo;
    QPushButton *bincluir, *balterar, *bexcluir, *bprocessa, *bcancela, *bgrade;
    // the batch panel
    QStackedWidget* paginas;  // 0 the list, 1 the panel
    QGroupBox* painel;
    QLineEdit *elote, *eproduto, *enome, *eunidade, *efabricacao, *emeses, *evalidade, *equantidade,
        *epeso_liquido, *epeso_bruto, *etecnico, *eregistro, *eregistro_ma, *ecusto, *elaudo, *eobservacao, *ecfop;
    QPushButton *bgravar, *bcancelar;

    // Replaceable: the finished-product lookup (Tfrmloc_produto_industria),
    // the product lookup of the filter, today, the split screen.
    std::function<std::optional<QString>()> localizarProdutoIndustria;
    std::function<std::optional<QString>()> localizarProduto;
    std::function<QDate()> hoje = [] { return QDate::currentDate(); };
    std::function<bool(QList<RateioGrade>& linhas, double qtde)> editarGrade;

    // The period of the filter as it stands (the cutting plan's heading).
    std::pair<QDate, QDate> periodo() const;
    const QList<LoteProducao>& lotes() const { return lotes_; }
    int atual() const;
    void irPara(const QString& LOTE);
    void recarregar();

    void incluir();      // F2
    void alterar();      // F3
    void excluir();      // Del
    void processar();    // F4
    void cancelarRun();  // F5
    void filtrar();      // F6
    void editarGradeLote();
    void gravar();
    void cancelar();
    bool painelAberto() const;

signals:
    // no finished product exists: the screen goes to its formation page
    void mostrarFormacao();
    // Esc outside the panel
    void sair();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrarLotes();
    void mostrarAtual();
    void abrirPainel(const LoteProducao& l, bool novo);
    void mostrarPainel();
    void lerPainel();
    void fecharPainel();
    void escolherProduto(const QString& codigo);
    void sairCampo(QWidget* campo);
    void entrarProdutoFiltro();
    void sairLoteFiltro();
    void presetarPeriodo();
    // Runs a step that may be refused; a refusal or a database error is shown
    // and gives false, as does a step that stops by itself.
    bool tentar(const std::function<bool()>& passo);

    db::Conexao& conexao_;
    db::Conexao& econexao2_;
    QList<LoteProducao> lotes_;
    LoteProducao lote_;
    bool novo_ = false;
};

}  // namespace produtos
