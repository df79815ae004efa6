// The agenda's planner: columns of people, rows of days (month) or of the 48
// half-hours of a day, and coloured items the user can select and open but
// not move or resize.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace cadastros {

struct ItemPlanner {
    int coluna = 0;
    int inicio = 0;  // first row
    int fim = 0;     // last row, included
    QString texto;
    QColor fundo = Qt::white;
    QColor cor = Qt::black;
    int tamanho = 13;
    bool centrado = false;
};

class PlannerAgenda : public QWidget {
    Q_OBJECT
public:
    enum class Modo { Mes, Dia };
    explicit PlannerAgenda(QWidget* pai = nullptr);

    QLabel* titulo;

    // Empties the planner and lays out the rows: the days 1..dias of a month
    // (with the week days' names) or the 48 half-hours of a day.
    void limparMes(const QDate& mes);
    void limparDia();
    // The header captions: the first one sits over the row captions.
    void definirCabecalho(const QStringList& legendas);
    int adicionarColuna(const QString& legenda);
    void adicionarItem(const ItemPlanner& item);
    void rolarPara(int linha);

    Modo modo() const { return modo_; }
    const QStringList& cabecalho() const { return cabecalho_; }
    const QList<ItemPlanner>& itens() const { return itens_; }
    int selecionado() const { return selecionado_; }
    void selecionar(int indice);
    int linhas() const { return int(rotulos_.size()); }
    QStringList rotulosLinhas() const { return rotulos_; }

signals:
    void itemAberto(int indice);

private:
    class Grade;
    Grade* grade_;
    QScrollArea* area_;
    Modo modo_ = Modo::Mes;
    QStringList cabecalho_;
    QStringList rotulos_;
    QList<ItemPlanner> itens_;
    int selecionado_ = -1;
    friend class Grade;
};

// The day names "Dom" ... "Sab" of the planner's month rows.
const QStringList& diasPlanner();

}  // namespace cadastros
