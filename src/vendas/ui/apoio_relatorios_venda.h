// What the sales report screens share: their lists, the period row, the
// pop-up "Fechar" and the run that shows a report and logs it.
#pragma once

#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QStringList>
#include <functional>

class QComboBox;
class QDateEdit;
class QDialog;
class QFormLayout;

namespace vendas {

QComboBox* listaFiltroRelatorio(const QStringList& itens, const char* nome);

// "Período:" with the start and the end date side by side.
void linhaPeriodoRelatorio(QFormLayout* f, const QDate& inicio, const QDate& fim, QDateEdit*& edatai,
                           QDateEdit*& edataf);

// The screen's pop-up menu with its one item "Fechar".
void menuFecharRelatorio(QDialog* tela);

// Prepares the report (a failure shows its text and nothing more), shows it,
// then writes the user-log line at level 0.
void mostrarRelatorioVenda(const std::function<void(const platform::Documento&)>& mostrar,
                           db::Conexao& conn, int idUC, const QString& log,
                           const std::function<platform::Documento()>& gerar);

}  // namespace vendas
