#!/usr/bin/python3
"""Writes a tiny TDT transducer model folder that the speech helper's real backend can load.

The networks ignore the sound: the prediction network turns the last emitted token into a one-hot
vector and the joint network follows a fixed chain of tokens ("words" spells "▁Hel lo ▁world" and
then only blanks; "blank" never emits anything). That is enough to run the whole road from audio
through the recognizer to the segments file with known words.

usage: make_tiny_transducer.py <folder> words|blank
"""
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

FEATURES = 128
HIDDEN = 4
LAYERS = 2
DURATIONS = 5
TOKENS = ["▁Hel", "lo", "▁world", "<blk>"]
BLANK = len(TOKENS) - 1


def save(graph, path, metadata=None):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
    model.ir_version = 7
    for key, value in (metadata or {}).items():
        entry = model.metadata_props.add()
        entry.key = key
        entry.value = str(value)
    onnx.checker.check_model(model)
    onnx.save(model, path)


def encoder(path):
    graph = helper.make_graph(
        [helper.make_node("Identity", ["audio_signal"], ["outputs"]),
         helper.make_node("Identity", ["length"], ["encoded_lengths"])],
        "encoder",
        [helper.make_tensor_value_info("audio_signal", TensorProto.FLOAT, [1, FEATURES, "T"]),
         helper.make_tensor_value_info("length", TensorProto.INT64, [1])],
        [helper.make_tensor_value_info("outputs", TensorProto.FLOAT, [1, FEATURES, "T"]),
         helper.make_tensor_value_info("encoded_lengths", TensorProto.INT64, [1])])
    save(graph, path, {
        "vocab_size": len(TOKENS) - 1,
        "subsampling_factor": 1,
        "normalize_type": "per_feature",
        "pred_rnn_layers": LAYERS,
        "pred_hidden": HIDDEN,
        "feat_dim": FEATURES,
        "url": "local test model, parakeet-tdt shaped",
    })


def decoder(path):
    onehot = numpy_helper.from_array(np.eye(len(TOKENS), dtype=np.float32), "onehot")
    graph = helper.make_graph(
        [helper.make_node("Gather", ["onehot", "targets"], ["picked"], axis=0),
         helper.make_node("Transpose", ["picked"], ["decoder_output"], perm=[0, 2, 1]),
         helper.make_node("Identity", ["target_length"], ["decoder_output_length"]),
         helper.make_node("Identity", ["states_1"], ["states_1_next"]),
         helper.make_node("Identity", ["states_2"], ["states_2_next"])],
        "decoder",
        [helper.make_tensor_value_info("targets", TensorProto.INT32, [1, 1]),
         helper.make_tensor_value_info("target_length", TensorProto.INT32, [1]),
         helper.make_tensor_value_info("states_1", TensorProto.FLOAT, [LAYERS, 1, HIDDEN]),
         helper.make_tensor_value_info("states_2", TensorProto.FLOAT, [LAYERS, 1, HIDDEN])],
        [helper.make_tensor_value_info("decoder_output", TensorProto.FLOAT, [1, len(TOKENS), 1]),
         helper.make_tensor_value_info("decoder_output_length", TensorProto.INT32, [1]),
         helper.make_tensor_value_info("states_1_next", TensorProto.FLOAT, [LAYERS, 1, HIDDEN]),
         helper.make_tensor_value_info("states_2_next", TensorProto.FLOAT, [LAYERS, 1, HIDDEN])],
        [onehot])
    save(graph, path)


def joiner(path, mode):
    # Row i holds the logits after token i: the next token of the chain, and a duration of 1 frame.
    chain = np.full((len(TOKENS), len(TOKENS) + DURATIONS), 0.0, dtype=np.float32)
    following = {BLANK: 0, 0: 1, 1: 2, 2: BLANK} if mode == "words" else {i: BLANK for i in range(len(TOKENS))}
    for last, following_token in following.items():
        chain[last, following_token] = 10.0
        chain[last, len(TOKENS) + 1] = 10.0
    graph = helper.make_graph(
        [helper.make_node("Reshape", ["decoder_outputs", "flat_shape"], ["last"]),
         helper.make_node("MatMul", ["last", "chain"], ["chosen"]),
         helper.make_node("ReduceSum", ["encoder_outputs"], ["sound"], keepdims=0),
         helper.make_node("Mul", ["sound", "zero"], ["ignored"]),
         helper.make_node("Add", ["chosen", "ignored"], ["outputs"])],
        "joiner",
        [helper.make_tensor_value_info("encoder_outputs", TensorProto.FLOAT, [1, FEATURES, 1]),
         helper.make_tensor_value_info("decoder_outputs", TensorProto.FLOAT, [1, len(TOKENS), 1])],
        [helper.make_tensor_value_info("outputs", TensorProto.FLOAT, [1, len(TOKENS) + DURATIONS])],
        [numpy_helper.from_array(chain, "chain"),
         numpy_helper.from_array(np.array([1, len(TOKENS)], dtype=np.int64), "flat_shape"),
         numpy_helper.from_array(np.array(0.0, dtype=np.float32), "zero")])
    save(graph, path)


def main():
    folder, mode = sys.argv[1], sys.argv[2]
    encoder(f"{folder}/encoder.int8.onnx")
    decoder(f"{folder}/decoder.int8.onnx")
    joiner(f"{folder}/joiner.int8.onnx", mode)
    with open(f"{folder}/tokens.txt", "w", encoding="utf-8") as tokens:
        for index, token in enumerate(TOKENS):
            tokens.write(f"{token} {index}\n")


main()
