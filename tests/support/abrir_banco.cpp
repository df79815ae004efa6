// abrir_banco <engine folder> <file> [segurar]: opens the file embedded and reads one row;
// with "segurar" it then holds an uncommitted change of the code counter "000007" until killed,
// as a workstation that dies mid-posting.
#include "db/conexao.h"
#include "db/motor.h"

#include <QCoreApplication>
#include <iostream>
#include <thread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    try {
        db::prepararMotorEmbutido(QString::fromLocal8Bit(argv[1]));
        db::Parametros p;
        p.arquivo = QString::fromLocal8Bit(argv[2]);
        db::Conexao c;
        c.abrir(p);
        db::Consulta q(c, QStringLiteral("select count(*) as N from rdb$database"));
        q.proxima();
        std::cout << q.inteiro(QStringLiteral("N")) << std::endl;
        if (argc == 4) {
            db::Consulta(c, QStringLiteral("update c000000 set SEQUENCIA = SEQUENCIA + 1 where CODIGO = '000007'"))
                .executar();
            std::cout << "segurando" << std::endl;
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
}
