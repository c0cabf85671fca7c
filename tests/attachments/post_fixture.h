#pragma once

// One post on a real upload worker, as the chat window makes it.

#include "nParvilonClasses_U.h"
#include "nThreadHttpPost_U.h"

#include <QTest>

struct Resultado {
    QString Retorno;
    QString Erro;
};

// Posts on a real worker while this thread's event loop keeps the servers of the test going.
inline Resultado Postar(const QString& _AUrl, const QString& _APath)
{
    TThreadHttpPost worker;
    worker.SetMetodo(std::make_shared<std::function<QString()>>([=] { return TnParvilonUtils::SendPostData(_AUrl, _APath); }));
    bool fim = false;
    worker.OnTerminate = [&](TThreadHttpPost&) { fim = true; };
    worker.Start();
    if (!QTest::qWaitFor([&] { return fim; }, 30000))
        qFatal("the post did not end");
    return {worker.Retorno(), worker.Erro()};
}
