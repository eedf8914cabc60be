// The texture unchanged.
uniform sampler2D base_texture;
varying vec2 p_textureCoord;

void main() {
    gl_FragColor = texture2D(base_texture, p_textureCoord);
}
