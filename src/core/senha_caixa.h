// The cash-desk login's checks over the desks table c000045.
#pragma once

#include "db/conexao.h"

#include <QString>

namespace core {

enum class ResultadoCaixa { Aceito, NaoCadastrado, CaixaGeralFechado, SemSenha, SenhaInvalida };

// The typed code left-padded with "0" to six digits.
QString codigoCaixaDigitado(const QString& texto);

// The one check of a desk's password against its stored form.
bool conferirSenhaCaixa(const QString& armazenada, const QString& digitada);

// The checks made on leaving the code box, in this order: the desk exists
// ("000000" never does), and an individual desk only while the general desk
// "000099" is open (SITUACAO 1); the general desk passes in any state, so that it
// can be opened for a new date or reopened.
ResultadoCaixa verificarCodigoCaixa(db::Conexao& conexao, const QString& codigoDigitado);

// The code's checks, then the password: a desk without one is refused (SemSenha).
// A password still in the Cript form of an earlier system is accepted once and
// replaced by its hash in a short transaction of its own.
ResultadoCaixa verificarCaixa(db::Conexao& conexao, const QString& codigoDigitado, const QString& senha);

// True when the desk exists and is open (SITUACAO 1).
bool caixaAberto(db::Conexao& conexao, const QString& codigo);

}  // namespace core
