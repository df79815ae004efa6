// One tab of the main window's ribbon: captioned groups of large buttons
// (icon above the caption) and columns of small stacked ones, separated by
// lines; when the groups are wider than the window the tab scrolls sideways
// with two arrows instead of cutting buttons off.
#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QToolButton;

class PaginaFaixa : public QWidget {
    Q_OBJECT
public:
    explicit PaginaFaixa(QWidget* pai = nullptr);

    void novoGrupo(const QString& titulo);
    void grande(QToolButton* b);
    // Up to three small buttons stacked in one column.
    void pequenos(const QList<QToolButton*>& botoes);
    void separador();

    QToolButton* setaEsquerda;
    QToolButton* setaDireita;
    QScrollArea* area;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void atualizarSetas();
    void rolar(int passos);
    QWidget* conteudo_;
    QHBoxLayout* grupos_;
    QHBoxLayout* botoes_ = nullptr;  // the row of the group being filled
};
